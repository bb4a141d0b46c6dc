/*
 * Keeps a process-wide running flag and a last error text that gate array creation. mwArray owns
 * one mxArray: it deep-copies on copy and frees its array on assignment and destruction. Its data
 * accessors report range errors by setting the last error and throwing it. serviceUnavailable lets
 * an environment variable mark named services as unavailable.
 */
#include "platform/Runtime.h"

#include "platform/Services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace Teskel {
namespace Numerics {

// The variable holds comma-separated names, and a name must equal one item exactly. Example: with
// "runtime,engine" and "engine", the first item fails, then start = 8 reaches the second, which
// matches. The <= lets the loop see an empty last item, and start = size + 1 ends it.
bool serviceUnavailable(const char* name) {
  const char* list = std::getenv("TESKEL_PLATFORM_UNAVAILABLE");
  if (!list) return false;
  std::string s(list);
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(',', start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, name) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace Numerics
}  // namespace Teskel

namespace {
bool g_running = false;
std::string g_lastError;
}  // namespace

// Fails, leaving the reason as the last error, when "runtime" is listed as unavailable; otherwise
// it clears any earlier error.
bool mclInitializeApplication(const char** /*options*/, int /*count*/) {
  if (Teskel::Numerics::serviceUnavailable("runtime")) {
    g_lastError = "The numeric runtime is not available.";
    return false;
  }
  g_running = true;
  g_lastError.clear();
  return true;
}

bool mclTerminateApplication() {
  const bool was = g_running;
  g_running = false;
  return was;
}

bool mclIsRunning() { return g_running; }

const char* mclGetLastErrorMessage() { return g_lastError.c_str(); }
void mclSetLastErrorMessage(const char* text) { g_lastError = text ? text : ""; }

// Arrays can be created only while the runtime is running, and only as real double arrays.
mxArray* mclGetMatrix(mwSize rows, mwSize cols, mxClassID classId, mxComplexity complexity) {
  if (!g_running) {
    g_lastError = "The numeric runtime is not running.";
    return nullptr;
  }
  if (classId != mxDOUBLE_CLASS || complexity != mxREAL) {
    g_lastError = "Only real double arrays are supported.";
    return nullptr;
  }
  return mxCreateDoubleMatrix(rows, cols, mxREAL);
}

mxArray* mclGetEmptyArray(mxClassID classId) { return mclGetMatrix(0, 0, classId, mxREAL); }

mwException::mwException() : m_text("Unspecified error") {}
mwException::mwException(const char* text) : m_text(text ? text : "Unspecified error") {}
mwException::mwException(const std::string& text) : m_text(text) {}
const char* mwException::what() const noexcept { return m_text.c_str(); }

void mclRaiseLastError() {
  const char* text = mclGetLastErrorMessage();
  throw mwException(text && *text ? text : "Unspecified error");
}

mwArray::mwArray() : mwArray(mxDOUBLE_CLASS) {}

// Construction throws when the runtime is not running, because mclGetEmptyArray then returns null.
mwArray::mwArray(mxClassID classId) {
  m_array = mclGetEmptyArray(classId);
  if (!m_array) throw mwException("Internal Error");
}

mwArray::mwArray(mwSize rows, mwSize cols, mxClassID classId, mxComplexity complexity) {
  m_array = mclGetMatrix(rows, cols, classId, complexity);
  if (!m_array) throw mwException("Internal Error");
}

// Copies duplicate the array, so two mwArrays never share one.
mwArray::mwArray(const mwArray& other) : m_array(mxDuplicateArray(other.m_array)) {}

// The moved-from object is left holding null.
mwArray::mwArray(mwArray&& other) noexcept : m_array(other.m_array) { other.m_array = nullptr; }

mwArray& mwArray::operator=(const mwArray& other) {
  if (this != &other) Assign(mxDuplicateArray(other.m_array));
  return *this;
}

mwArray& mwArray::operator=(mwArray&& other) noexcept {
  if (this != &other) {
    mxDestroyArray(m_array);
    m_array = other.m_array;
    other.m_array = nullptr;
  }
  return *this;
}

mwArray::~mwArray() { mxDestroyArray(m_array); }

// Frees the held array before taking ownership of the new one.
void mwArray::Assign(mxArray* array) {
  mxDestroyArray(m_array);
  m_array = array;
}

void mwArray::SetData(const double* buffer, mwSize len) {
  // len may be at most the element count; sparse arrays, and a null buffer with len above zero,
  // are rejected by setting the last error and throwing it.
  if (!m_array || m_array->sparse || len > m_array->pr.size() || (len > 0 && !buffer)) {
    mclSetLastErrorMessage("Index exceeds matrix dimensions.");
    mclRaiseLastError();
  }
  std::copy(buffer, buffer + len, m_array->pr.begin());
}

void mwArray::GetData(double* buffer, mwSize len) const {
  if (!m_array || m_array->sparse || len > m_array->pr.size() || (len > 0 && !buffer)) {
    mclSetLastErrorMessage("Index exceeds matrix dimensions.");
    mclRaiseLastError();
  }
  std::copy(m_array->pr.begin(), m_array->pr.begin() + std::ptrdiff_t(len), buffer);
}

mwSize mwArray::NumberOfElements() const { return mxGetNumberOfElements(m_array); }
mwSize mwArray::Rows() const { return mxGetM(m_array); }
mwSize mwArray::Cols() const { return mxGetN(m_array); }
bool mwArray::IsEmpty() const { return mxIsEmpty(m_array); }
// Any held array counts as double, since only double arrays can be created.
mxClassID mwArray::ClassID() const { return m_array ? mxDOUBLE_CLASS : mxUNKNOWN_CLASS; }

// Rows become lines, and each entry takes 13 characters with 5 significant digits, so 1/3 prints
// as six spaces followed by 0.33333.
std::string mwArray::ToString() const {
  std::ostringstream os;
  // An array with no elements prints as [].
  if (IsEmpty()) return "[]";
  char buf[64];
  for (mwSize i = 0; i < m_array->rows; ++i) {
    for (mwSize j = 0; j < m_array->cols; ++j) {
      std::snprintf(buf, sizeof buf, "%13.5g", m_array->pr[j * m_array->rows + i]);
      os << buf;
    }
    if (i + 1 < m_array->rows) os << '\n';
  }
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const mwArray& a) { return os << a.ToString(); }
