/*
 * Runs an in-process numeric engine that understands a few command strings over a workspace of
 * named arrays. engPutVariable stores a copy under a name. engEvalString parses one assignment
 * with Parser and hands it to the runner for eigs, inv, backslash or griddata, which reads
 * workspace variables, converts them to Dense or Triplets for the Numerics routines and returns
 * named results. engGetVariable hands a copy back, and errors go to the buffer set by
 * engOutputBuffer or else to the error stream.
 */
#include "platform/Engine.h"

#include "platform/Numerics.h"
#include "platform/Services.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Teskel::Numerics::Dense;
using Teskel::Numerics::NumericError;
using Teskel::Numerics::Triplets;

struct Engine {
  // Owns every stored array; a name assigned again replaces and frees the old array.
  std::map<std::string, std::unique_ptr<mxArray>> workspace;
  // Caller's buffer for error text, written here but never freed.
  char* output = nullptr;
  int outputSize = 0;
};

namespace {

// One argument of a call: a variable name, a number or a quoted text.
struct Arg {
  enum Kind { Name, Number, Text } kind;
  std::string text;
  double number = 0.0;
};

// A parsed command: outputs = function(args), or outputs = left\right.
struct Command {
  std::vector<std::string> outputs;
  std::string function;
  std::vector<Arg> args;
};

class Parser {
 public:
  explicit Parser(const std::string& s) : m_s(s) {}

  // Grammar: one output name or a bracketed comma list, then '=', then either name followed by a
  // backslash and a name, or function(args), with an optional ';'. E.g. "[V, D] = eigs(A, k,
  // 'sm')" gives outputs V and D, function eigs, A and k as names and sm as text. "x = A\b;" gives
  // output x, the backslash function and names A and b.
  Command parse() {
    Command c;
    skip();
    if (accept('[')) {
      do c.outputs.push_back(name());
      while (accept(','));
      expect(']');
    } else {
      c.outputs.push_back(name());
    }
    expect('=');
    const std::string first = name();
    if (accept('\\')) {
      c.function = "\\";
      c.args.push_back({Arg::Name, first});
      c.args.push_back({Arg::Name, name()});
    } else {
      c.function = first;
      expect('(');
      if (!accept(')')) {
        do c.args.push_back(arg());
        while (accept(','));
        expect(')');
      }
    }
    accept(';');
    // Anything left after the command, such as a second statement, rejects it.
    if (m_p != m_s.size()) throw NumericError("Unexpected text in command.");
    return c;
  }

 private:
  void skip() {
    while (m_p < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_p]))) ++m_p;
  }
  bool accept(char ch) {
    if (m_p < m_s.size() && m_s[m_p] == ch) {
      ++m_p;
      skip();
      return true;
    }
    return false;
  }
  void expect(char ch) {
    if (!accept(ch)) throw NumericError(std::string("Expected '") + ch + "' in command.");
  }
  std::string name() {
    const std::size_t start = m_p;
    // Names start with a letter and continue with letters, digits and underscores.
    if (m_p < m_s.size() && (std::isalpha(static_cast<unsigned char>(m_s[m_p])))) {
      while (m_p < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_p])) || m_s[m_p] == '_')) ++m_p;
    }
    if (m_p == start) throw NumericError("Expected a variable name in command.");
    std::string n = m_s.substr(start, m_p - start);
    skip();
    return n;
  }
  Arg arg() {
    // Quoted text runs to the next quote, with no escapes.
    if (m_p < m_s.size() && m_s[m_p] == '\'') {
      const std::size_t end = m_s.find('\'', m_p + 1);
      if (end == std::string::npos) throw NumericError("Unterminated text in command.");
      Arg a{Arg::Text, m_s.substr(m_p + 1, end - m_p - 1)};
      m_p = end + 1;
      skip();
      return a;
    }
    // Numbers start with a digit or a dot, so a sign is not accepted; strtod decides how much is
    // consumed, e.g. 1e-3 in full.
    if (m_p < m_s.size() && (std::isdigit(static_cast<unsigned char>(m_s[m_p])) || m_s[m_p] == '.')) {
      const char* begin = m_s.c_str() + m_p;
      char* end = nullptr;
      const double v = std::strtod(begin, &end);
      m_p += std::size_t(end - begin);
      skip();
      Arg a{Arg::Number, std::string(begin, std::size_t(end - begin))};
      a.number = v;
      return a;
    }
    return Arg{Arg::Name, name()};
  }

  // Holds a reference, so the parsed string must outlive the Parser.
  const std::string& m_s;
  std::size_t m_p = 0;
};

const mxArray& variable(const Engine& e, const std::string& name) {
  auto it = e.workspace.find(name);
  if (it == e.workspace.end()) throw NumericError("Undefined variable '" + name + "'.");
  return *it->second;
}

// Sparse input is expanded by adding each stored value into its place, so repeated places sum.
Dense dense(const mxArray& a) {
  Dense d(a.rows, a.cols);
  if (!a.sparse) {
    d.data = a.pr;
    return d;
  }
  for (mwSize c = 0; c < a.cols; ++c)
    for (mwIndex p = a.jc[c]; p < a.jc[c + 1]; ++p) d(a.ir[p], c) += a.pr[p];
  return d;
}

// Validates a sparse array before reading it: column starts begin at 0, never fall and stay within
// the value slots, and row indices stay below rows. Dense input gives one triplet per nonzero
// value, in column order.
Triplets triplets(const mxArray& a) {
  if (a.rows > 2147483647u || a.cols > 2147483647u) throw NumericError("Matrix is too large.");
  Triplets t;
  t.rows = a.rows;
  t.cols = a.cols;
  if (a.sparse) {
    if (a.jc.size() != a.cols + 1 || a.jc[0] != 0 || a.jc[a.cols] > a.pr.size())
      throw NumericError("Sparse matrix has bad column starts.");
    for (mwSize c = 0; c < a.cols; ++c) {
      if (a.jc[c + 1] < a.jc[c]) throw NumericError("Sparse matrix has bad column starts.");
      for (mwIndex p = a.jc[c]; p < a.jc[c + 1]; ++p) {
        if (a.ir[p] >= a.rows) throw NumericError("Sparse matrix has a row index out of range.");
        t.row.push_back(int(a.ir[p]));
        t.col.push_back(int(c));
        t.value.push_back(a.pr[p]);
      }
    }
  } else {
    for (mwSize c = 0; c < a.cols; ++c)
      for (mwSize r = 0; r < a.rows; ++r)
        if (a.pr[c * a.rows + r] != 0.0) {
          t.row.push_back(int(r));
          t.col.push_back(int(c));
          t.value.push_back(a.pr[c * a.rows + r]);
        }
  }
  return t;
}

std::unique_ptr<mxArray> array(const Dense& d) {
  std::unique_ptr<mxArray> a(mxCreateDoubleMatrix(d.rows, d.cols, mxREAL));
  a->pr = d.data;
  return a;
}

bool isVector(const mxArray& a) { return a.rows == 1 || a.cols == 1; }

void requireArgs(const Command& c, std::size_t n, std::size_t outputs) {
  if (c.args.size() != n) throw NumericError("Wrong number of input arguments to " + c.function + ".");
  if (c.outputs.size() > outputs) throw NumericError("Too many output arguments of " + c.function + ".");
}

std::string nameArg(const Command& c, std::size_t i) {
  if (c.args[i].kind != Arg::Name) throw NumericError("Argument " + std::to_string(i + 1) + " of " + c.function + " must be a variable.");
  return c.args[i].text;
}

typedef std::vector<std::pair<std::string, std::unique_ptr<mxArray>>> Results;

// k comes from a numeric literal or a dense variable holding one value, and must be a whole
// number; NaN fails the range test.
Results runEigs(const Engine& e, const Command& c) {
  requireArgs(c, 3, 2);
  const mxArray& a = variable(e, nameArg(c, 0));
  double k = 0.0;
  if (c.args[1].kind == Arg::Number) {
    k = c.args[1].number;
  } else if (c.args[1].kind == Arg::Name) {
    const mxArray& kv = variable(e, c.args[1].text);
    if (kv.sparse || kv.pr.size() != 1) throw NumericError("Number of eigenvalues requested must be a scalar.");
    k = kv.pr[0];
  } else {
    throw NumericError("Number of eigenvalues requested must be a scalar.");
  }
  if (c.args[2].kind != Arg::Text || c.args[2].text != "sm")
    throw NumericError("Only the eigenvalues of smallest magnitude ('sm') are supported.");
  if (!(k >= 0 && k == std::floor(k) && k < 2147483647.0))
    throw NumericError("Number of eigenvalues requested must be a non-negative integer.");
  Dense vectors, values;
  Teskel::Numerics::smallestEigenpairs(triplets(a), int(k), vectors, values);
  Results r;
  // With one output only the eigenvalues come back, as a column taken from the diagonal of the
  // values matrix; with two, the vectors and the diagonal matrix come back.
  if (c.outputs.size() == 1) {
    Dense d(values.rows, 1);
    for (std::size_t i = 0; i < values.rows; ++i) d(i, 0) = values(i, i);
    r.emplace_back(c.outputs[0], array(d));
  } else {
    r.emplace_back(c.outputs[0], array(vectors));
    r.emplace_back(c.outputs[1], array(values));
  }
  return r;
}

Results runInv(const Engine& e, const Command& c) {
  requireArgs(c, 1, 1);
  Results r;
  r.emplace_back(c.outputs[0], array(Teskel::Numerics::inverse(dense(variable(e, nameArg(c, 0))))));
  return r;
}

Results runSolve(const Engine& e, const Command& c) {
  requireArgs(c, 2, 1);
  const mxArray& a = variable(e, nameArg(c, 0));
  const Dense b = dense(variable(e, nameArg(c, 1)));
  if (b.rows != a.rows) throw NumericError("Matrix dimensions must agree.");
  const Triplets t = triplets(a);
  Dense x(a.cols, b.cols);
  // Each column of B is solved as its own right-hand side and written into the matching column of
  // x.
  for (std::size_t j = 0; j < b.cols; ++j) {
    const std::vector<double> rhs(b.data.begin() + std::ptrdiff_t(j * b.rows),
                                  b.data.begin() + std::ptrdiff_t((j + 1) * b.rows));
    const std::vector<double> sol = Teskel::Numerics::solveSparse(t, rhs);
    std::copy(sol.begin(), sol.end(), x.data.begin() + std::ptrdiff_t(j * x.rows));
  }
  Results r;
  r.emplace_back(c.outputs[0], array(x));
  return r;
}

Results runGriddata(const Engine& e, const Command& c) {
  requireArgs(c, 6, 1);
  if (c.args[5].kind != Arg::Text || c.args[5].text != "cubic")
    throw NumericError("Only the 'cubic' method of griddata is supported.");
  const Dense x = dense(variable(e, nameArg(c, 0))), y = dense(variable(e, nameArg(c, 1))),
              z = dense(variable(e, nameArg(c, 2)));
  const mxArray& xiv = variable(e, nameArg(c, 3));
  const mxArray& yiv = variable(e, nameArg(c, 4));
  const Dense xi = dense(xiv), yi = dense(yiv);
  Dense out;
  std::vector<double> qx, qy;
  // Vectors of different shapes make a grid, while same-shaped inputs pair point by point. E.g. xi
  // of 1 x 3 and yi of 2 x 1 give a 2 x 3 result, with queries listed column by column so each xi
  // repeats for both yi.
  if (isVector(xiv) && isVector(yiv) && !(xiv.rows == yiv.rows && xiv.cols == yiv.cols)) {
    // Grid of every xi with every yi: rows follow yi, columns follow xi.
    out = Dense(yi.data.size(), xi.data.size());
    for (std::size_t col = 0; col < xi.data.size(); ++col)
      for (std::size_t row = 0; row < yi.data.size(); ++row) {
        qx.push_back(xi.data[col]);
        qy.push_back(yi.data[row]);
      }
  } else {
    if (xi.rows != yi.rows || xi.cols != yi.cols) throw NumericError("XI and YI must be the same size.");
    out = Dense(xi.rows, xi.cols);
    qx = xi.data;
    qy = yi.data;
  }
  out.data = Teskel::Numerics::griddataCubic(x.data, y.data, z.data, qx, qy);
  Results r;
  r.emplace_back(c.outputs[0], array(out));
  return r;
}

void report(Engine* ep, const std::string& text) {
  const std::string line = "Error: " + text + "\n";
  if (ep->output && ep->outputSize > 0) {
    // snprintf cuts a long message to fit the buffer and still ends it with a terminator.
    std::snprintf(ep->output, std::size_t(ep->outputSize), "%s", line.c_str());
  } else {
    std::fputs(line.c_str(), stderr);
  }
}

}  // namespace

Engine* engOpen(const char* /*startcmd*/) {
  // A disabled engine service yields no engine.
  if (Teskel::Numerics::serviceUnavailable("engine")) return nullptr;
  return new Engine;
}

int engClose(Engine* ep) {
  if (!ep) return 1;
  delete ep;
  return 0;
}

int engPutVariable(Engine* ep, const char* name, const mxArray* pm) {
  if (!ep || !name || !*name || !pm) return 1;
  // The engine keeps its own duplicate, so the caller may free pm at once; an existing variable of
  // that name is replaced.
  ep->workspace[name].reset(mxDuplicateArray(pm));
  return 0;
}

mxArray* engGetVariable(Engine* ep, const char* name) {
  if (!ep || !name) return nullptr;
  auto it = ep->workspace.find(name);
  // The caller owns the returned copy and must destroy it; an unknown name gives null.
  return it == ep->workspace.end() ? nullptr : mxDuplicateArray(it->second.get());
}

int engOutputBuffer(Engine* ep, char* buffer, int n) {
  if (!ep) return 1;
  ep->output = buffer;
  // A null buffer turns capture off, so later errors go to the error stream.
  ep->outputSize = buffer ? n : 0;
  if (buffer && n > 0) buffer[0] = '\0';
  return 0;
}

int engEvalString(Engine* ep, const char* command) {
  if (!ep) return 1;
  // Clearing the buffer first means it holds text only when this command fails.
  if (ep->output && ep->outputSize > 0) ep->output[0] = '\0';
  const std::string text = command ? command : "";
  Command c;
  try {
    try {
      c = Parser(text).parse();
    } catch (const NumericError&) {
      // Every parse error is rewritten to quote the whole command.
      throw NumericError("Unsupported command: " + text);
    }
    Results results;
    if (c.function == "eigs")
      results = runEigs(*ep, c);
    else if (c.function == "inv")
      results = runInv(*ep, c);
    else if (c.function == "\\")
      results = runSolve(*ep, c);
    else if (c.function == "griddata")
      results = runGriddata(*ep, c);
    else
      throw NumericError("Unsupported command: " + text);
    // Results enter the workspace only after the runner has produced all of them, and they replace
    // any old values.
    for (auto& r : results) ep->workspace[r.first] = std::move(r.second);
    return 0;
  } catch (const std::exception& e) {
    // A failed command leaves no result behind: an earlier exchange's
    // variable of the same name must not pass for this one's.
    for (const std::string& name : c.outputs) ep->workspace.erase(name);
    report(ep, e.what());
    return 1;
  }
}
