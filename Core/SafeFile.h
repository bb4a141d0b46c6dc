#ifndef TESKEL_CORE_SAFEFILE_H
#define TESKEL_CORE_SAFEFILE_H

#include <cstdio>
#include <string>

namespace Teskel {

// An output file that appears whole or not at all. A regular file is written
// under a temporary name beside the target and renamed over it by commit();
// a write that fails or is abandoned leaves any earlier file untouched.
// Targets that are not regular files (devices, pipes, symbolic links) are
// written directly.
class SafeFile {
public:
    explicit SafeFile(const char* path);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Null when the file could not be opened.
    std::FILE* fp() const { return m_fp; }
    bool write(const std::string& text);
    // Closes the file and moves it into place; false when anything failed.
    bool commit();

private:
    std::string m_path;
    std::string m_tmp;
    std::FILE* m_fp;
    bool m_ok;
    bool m_direct;
};

}  // namespace Teskel

#endif
