#include "document/SafeFile.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "io/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Links to links are followed this far, as the system itself does.
constexpr int kMaxLinkHops = 40;

// The file a name finally stands for: every symbolic link on the way followed,
// relative links from the folder they lie in. A link to nowhere gives the path it
// points at, so that writing creates that file and the link starts to work.
std::string FinalTarget(const std::string& FileName) {
  fs::path path(FileName);
  std::error_code ec;
  for (int hop = 0; hop < kMaxLinkHops && fs::is_symlink(fs::symlink_status(path, ec)); ++hop) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path.string();
}

// The longest file name the folder takes, 255 where the system does not say.
size_t NameLimit(const fs::path& Folder) {
  const long limit = pathconf(Folder.empty() ? "." : Folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
}

}  // namespace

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
  const std::string target = FinalTarget(FileName);
  // Renaming would replace a file the user may not write; refuse as creating it would.
  if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0)
    throw EFCreateError("Cannot create file \"" + FileName + "\"");

  const std::string temporary = TemporaryNameBeside(target);
  bool written = false;
  try {
    written = Write(temporary);
  } catch (const EFCreateError&) {
    std::remove(temporary.c_str());
    // No file can be made beside the target: the target itself is written. A
    // target that cannot be created either raises the creation error.
    return Write(target);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  if (!written) {
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  // The replacement keeps the permissions of the file it replaces.
  const auto status = fs::status(target, ec);
  if (!ec && fs::exists(status)) fs::permissions(temporary, status.permissions(), ec);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
