// Replacing a file so that a failed write never costs the file that was there:
// the new contents go to a temporary file beside the target, are synced to disk,
// and only then take the target's place.
#pragma once

#include <functional>
#include <string>

// Writes FileName through Write, which creates the file at the path it is given
// and fills it, returning False (or throwing) when that fails. A symbolic link is
// written through: its final target is replaced and the link stays; a chain of
// more than 40 links, or a loop of links, raises EFCreateError. An existing
// target that may not be written, a folder in its place, or a new file whose
// folder takes no files raises EFCreateError. Where no temporary file can be
// made beside an existing target (a full disk, a folder closed to new files) the
// target is never written in place: the result is False and the target is
// untouched. What Write throws reaches the caller, with no temporary file left
// behind. False when Write returned False, or when the file could not be synced
// or could not take the target's place. LastSafeFileError tells why after every
// failure, the thrown ones included.
bool ReplaceFileSafely(const std::string& FileName, const std::function<bool(const std::string&)>& Write);

// Why the calling thread's last ReplaceFileSafely failed (returned False or threw),
// in words for the user; empty after a success.
const std::string& LastSafeFileError();
// Records that FileName was not written, for Why, as LastSafeFileError tells it: a
// writer that refuses before it touches any file. Returns False.
bool RefuseFileWrite(const std::string& FileName, const std::string& Why);

// A name for the temporary file beside Target (same folder), unique within the
// process, whose own length stays within the file-name limit of the folder.
std::string TemporaryNameBeside(const std::string& Target);
