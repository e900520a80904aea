// The Windows host's files beneath the whole-program harness.
#include "host/win32/win32_file_system.h"
#include "tests/support/host_files.h"

namespace support {

namespace {

class Win32HostFiles final : public HostFiles {
 public:
  host::FileSystem& files() override { return files_; }
  std::vector<std::string> openHandles() const override { return files_.openNames(); }

 private:
  host::win32::Win32FileSystem files_;
};

}  // namespace

std::unique_ptr<HostFiles> realHostFiles() {
  return std::make_unique<Win32HostFiles>();
}

}  // namespace support
