// Numeric runtime: start and stop, the array type callers create, fill
// column by column and read back, and the runtime's exception.
#pragma once

#include "platform/Array.h"

#include <exception>
#include <ostream>
#include <string>

// Starts the runtime; options are ignored. False when it cannot start.
bool mclInitializeApplication(const char** options, int count);
// Stops the runtime. False when it was not running.
bool mclTerminateApplication();
bool mclIsRunning();

// Text of the last error the runtime met, empty when none.
const char* mclGetLastErrorMessage();
void mclSetLastErrorMessage(const char* text);

// A new real rows x cols double matrix of zeros, or an empty double array;
// null (with the reason as last error text) when the runtime is not
// running or the class is not double.
mxArray* mclGetMatrix(mwSize rows, mwSize cols, mxClassID classId, mxComplexity complexity);
mxArray* mclGetEmptyArray(mxClassID classId);

// The runtime's exception: an error text.
class mwException : public std::exception {
 public:
  mwException();
  explicit mwException(const char* text);
  explicit mwException(const std::string& text);
  const char* what() const noexcept override;

 private:
  std::string m_text;
};

// Raises mwException with the last error text, or "Unspecified error".
[[noreturn]] void mclRaiseLastError();

// An owned runtime array. Copies are deep.
class mwArray {
 public:
  mwArray();                       // empty double array
  explicit mwArray(mxClassID classId);
  mwArray(mwSize rows, mwSize cols, mxClassID classId, mxComplexity complexity = mxREAL);
  mwArray(const mwArray& other);
  mwArray(mwArray&& other) noexcept;
  mwArray& operator=(const mwArray& other);
  mwArray& operator=(mwArray&& other) noexcept;
  ~mwArray();

  // Copies len doubles into the array, column-major; more than the array
  // holds raises mwException.
  void SetData(const double* buffer, mwSize len);
  // Copies len doubles out of the array, column-major; more than the array
  // holds raises mwException.
  void GetData(double* buffer, mwSize len) const;

  mwSize NumberOfElements() const;
  mwSize Rows() const;
  mwSize Cols() const;
  bool IsEmpty() const;
  mxClassID ClassID() const;

  // The text form of the array: one line per row.
  std::string ToString() const;

  // The array itself (owned by this object) and its replacement.
  const mxArray* GetArray() const { return m_array; }
  void Assign(mxArray* array);  // takes ownership

 private:
  mxArray* m_array = nullptr;
};

std::ostream& operator<<(std::ostream& os, const mwArray& a);
