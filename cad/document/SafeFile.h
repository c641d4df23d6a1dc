// Replacing a file so that a failed write never costs the file that was there:
// the new contents go to a temporary file beside the target, which then takes
// the target's place.
#pragma once

#include <functional>
#include <string>

// Writes FileName through Write, which creates the file at the path it is given
// and fills it, returning False (or throwing) when that fails. A symbolic link is
// written through: its final target is replaced and the link stays. Where no
// temporary file can be made beside the target (a folder the user may not create
// files in), the target itself is written in place. An existing target that may
// not be written raises EFCreateError, as does a target that cannot be created;
// what Write throws reaches the caller, with no temporary file left behind.
// False when Write returned False or the temporary could not take the target's
// place.
bool ReplaceFileSafely(const std::string& FileName, const std::function<bool(const std::string&)>& Write);

// A name for the temporary file beside Target (same folder), unique within the
// process, whose own length stays within the file-name limit of the folder.
std::string TemporaryNameBeside(const std::string& Target);
