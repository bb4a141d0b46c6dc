#include "Core/SafeFile.h"

#include <sys/stat.h>

namespace Teskel {

SafeFile::SafeFile(const char* path) : m_path(path), m_fp(nullptr), m_ok(true), m_direct(false) {
    struct stat st;
    // Devices, pipes and symbolic links are written in place, so that a link
    // is never replaced by a file of its own.
    m_direct = ::lstat(path, &st) == 0 && !S_ISREG(st.st_mode);
    m_tmp = m_direct ? m_path : m_path + ".part";
    m_fp = std::fopen(m_tmp.c_str(), "w");
    m_ok = m_fp != nullptr;
}

SafeFile::~SafeFile() {
    if (m_fp) {
        std::fclose(m_fp);
        if (!m_direct) std::remove(m_tmp.c_str());
    }
}

bool SafeFile::write(const std::string& text) {
    if (!m_fp) return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_fp) != text.size()) m_ok = false;
    return m_ok;
}

bool SafeFile::commit() {
    if (!m_fp) return false;
    bool ok = m_ok && std::ferror(m_fp) == 0;
    ok = (std::fclose(m_fp) == 0) && ok;
    m_fp = nullptr;
    if (!m_direct) {
        if (ok && std::rename(m_tmp.c_str(), m_path.c_str()) != 0) ok = false;
        if (!ok) std::remove(m_tmp.c_str());
    }
    return ok;
}

}  // namespace Teskel
