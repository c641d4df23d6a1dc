#include "document/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "io/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Links to links are followed this far, as the system itself does.
constexpr int kMaxLinkHops = 40;
// Names taken by other files are skipped this many times before giving up.
constexpr int kTemporaryAttempts = 64;

thread_local std::string lastError;

[[noreturn]] void RefuseName(const std::string& FileName, int err) {
  lastError = "Cannot create file \"" + FileName + "\". " + std::strerror(err);
  throw EFCreateError(lastError);
}

// The file a name finally stands for: every symbolic link on the way followed,
// relative links from the folder they lie in. A link to nowhere gives the path it
// points at, so that writing creates that file and the link starts to work. Too
// many links (a loop among them) make the name unusable, as for the system.
std::string FinalTarget(const std::string& FileName) {
  fs::path path(FileName);
  std::error_code ec;
  for (int hop = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hop) {
    if (hop == kMaxLinkHops) RefuseName(FileName, ELOOP);
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) RefuseName(FileName, ec.value());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path.string();
}

// The longest file name the folder takes, 255 where the system does not say.
size_t NameLimit(const fs::path& Folder) {
  const long limit = pathconf(Folder.empty() ? "." : Folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// Errors that only say the object cannot be synced (a pipe, a file system
// without the notion), which costs no data.
bool SyncUnsupported(int err) { return err == EINVAL || err == EROFS || err == ENOTSUP; }

// Puts the file's contents on the disk; errno is kept on failure.
bool SyncPath(const std::string& Path, int Flags) {
  const int fd = open(Path.c_str(), Flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || SyncUnsupported(errno);
  const int err = errno;
  close(fd);
  errno = err;
  return ok;
}

bool Fail(const std::string& Temporary, const std::string& Why) {
  if (!Temporary.empty()) std::remove(Temporary.c_str());
  lastError = Why;
  return false;
}

}  // namespace

const std::string& LastSafeFileError() { return lastError; }

bool RefuseFileWrite(const std::string& FileName, const std::string& Why) {
  return Fail("", "\"" + FileName + "\" was not written (" + Why + "); the file was left unchanged.");
}

std::string TemporaryNameBeside(const std::string& Target) {
  static std::atomic<unsigned> counter{0};
  const fs::path path(Target);
  const std::string suffix = ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
  std::string base = path.filename().string();
  const size_t limit = NameLimit(path.parent_path());
  if (base.size() + suffix.size() > limit) {
    size_t keep = limit > suffix.size() ? limit - suffix.size() : 0;
    // Cut between characters, never inside one (UTF-8 continuation bytes).
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    base.resize(keep);
  }
  return (path.parent_path() / (base + suffix)).string();
}

bool ReplaceFileSafely(const std::string& FileName, const std::function<bool(const std::string&)>& Write) {
  lastError.clear();
  const std::string target = FinalTarget(FileName);
  struct stat st {};
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) RefuseName(FileName, EISDIR);
  // Renaming would replace a file the user may not write; refuse as creating it would.
  if (exists && access(target.c_str(), W_OK) != 0) RefuseName(FileName, EACCES);

  // The temporary is made here, exclusively, so that its failure is told apart
  // from the writer's and no other file is ever truncated by mistake.
  std::string temporary;
  int fd = -1;
  int err = 0;
  for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
    temporary = TemporaryNameBeside(target);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    err = fd < 0 ? errno : 0;
    if (fd < 0 && err != EEXIST) break;
  }
  if (fd < 0) {
    // Without a temporary the only copy would have to be written over: refuse.
    if (!exists) RefuseName(FileName, err);
    return Fail("", "No temporary file can be made beside \"" + FileName + "\" (" + std::strerror(err) +
                        "); the file was left unchanged.");
  }
  close(fd);

  bool written = false;
  try {
    written = Write(temporary);
  } catch (const std::exception& e) {
    // The writer's own words (a full disk names its error) tell why, as the exception does.
    Fail(temporary, "\"" + FileName + "\" could not be written (" + e.what() + "); the file was left unchanged.");
    throw;
  } catch (...) {
    Fail(temporary, "\"" + FileName + "\" could not be written; the file was left unchanged.");
    throw;
  }
  if (!written) return Fail(temporary, "\"" + FileName + "\" could not be written; the file was left unchanged.");
  // The contents must be on the disk before the name points at them, or a power
  // cut could leave an empty file under the old name.
  if (!SyncPath(temporary, O_RDONLY))
    return Fail(temporary, "\"" + FileName + "\" could not be written (" + std::strerror(errno) +
                               "); the file was left unchanged.");
  std::error_code ec;
  // The replacement keeps the permissions of the file it replaces.
  const auto status = fs::status(target, ec);
  if (!ec && fs::exists(status)) fs::permissions(temporary, status.permissions(), ec);
  if (std::rename(temporary.c_str(), target.c_str()) != 0)
    return Fail(temporary, "\"" + FileName + "\" could not be replaced (" + std::strerror(errno) +
                               "); the file was left unchanged.");
  // And the new name itself must reach the disk. Its failure no longer endangers
  // the contents, which are complete under either name.
  const fs::path folder = fs::path(target).parent_path();
  SyncPath(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY);
  return true;
}
