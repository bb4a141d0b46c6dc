/*
 * Exercises RFile and WFile, the stream wrappers that open plain files, gzip and compress files
 * chosen by name suffix, shell commands named with a leading or trailing bar, and the standard
 * streams for "-". Each test writes through WFile and reads back through RFile or through raw
 * std::fstream helpers, so the raw helpers see the stored bytes while the wrapped helpers see
 * decoded text. Death tests check that open, decode and write failures end the process with exit
 * code 1 and a message naming the file. Passing 0 as a second argument makes an open failure show
 * up through success() instead.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Kr/FileIO.h"
#include "Kr/Kr.h"

using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Builds 20000 lines with varied numbers and a brace attribute, long enough to span several stream
// buffers, so buffer boundaries inside compression and pipes get exercised.
std::string sample_text() {
  std::ostringstream os;
  for (int i = 0; i < 20000; i++) os << "Vertex " << i << " " << i * 0.5 << " 1 2 {rgb=(1 0 0)}\n";
  return os.str();  // several stream buffers long
}

std::string read_all(const char* name) {
  RFile f(name);
  // Reads every character through the wrapper's stream, which for a compressed name yields the
  // decompressed text.
  std::string s((std::istreambuf_iterator<char>(f())), std::istreambuf_iterator<char>());
  return s;
}

void write_all(const char* name, const std::string& s) {
  WFile f(name);
  // The write is complete once f is destroyed on return, so callers can inspect the file right
  // after.
  f() << s;
}

// Reads the stored bytes with no decoding, to check what the writer actually put on disk.
std::string raw_bytes(const char* name) {
  std::ifstream is(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
}

// Writes bytes directly, bypassing WFile, to plant plain or damaged files for the readers.
void put_raw(const char* name, const std::string& s) {
  std::ofstream os(name, std::ios::binary);
  os << s;
}

}  // namespace

TEST(FileIO, RoundTrips) {
  struct Case {
    const char* name;
    const char* magic;
  } cases[] = {
      {"rt_plain.m", ""},
      {"rt_mesh.m.gz", "\x1f\x8b"},
      {"rt_mesh.m.Z", "\x1f\x9d"},
      {"rt odd 'q\" ;$(touch pwned) x.m", ""},
      {"rt odd 'q\" ;`touch pwned` x.m.gz", "\x1f\x8b"},
      {"rt odd 'q\" ; touch pwned.Z", "\x1f\x9d"},
      {".Z", ""},  // too short to be compressed
  };
  const std::string text = sample_text();
  for (const Case& c : cases) {
    write_all(c.name, text);
    // The compare covers only strlen(magic) characters, so a compressed file must start with the
    // given signature bytes; an empty magic compares zero characters and always yields 0, so plain
    // files pass whatever they hold.
    EXPECT_EQ(raw_bytes(c.name).compare(0, strlen(c.magic), c.magic), 0) << c.name;
    EXPECT_EQ(read_all(c.name), text) << c.name;
  }
  // The names contain quotes, semicolons, $( ) and backquotes; if any part of a name had run as a
  // command, a file named pwned would now exist.
  EXPECT_FALSE(FileExists("pwned"));
  // An empty payload must still round-trip through gzip and read back as empty text.
  write_all("rt_empty.gz", "");
  EXPECT_EQ(read_all("rt_empty.gz"), "");
  write_all("rt_small.Z", "a");  // compress reports that this output grew
  // Reading must succeed even though compress left its output larger than the input.
  EXPECT_EQ(read_all("rt_small.Z"), "a");
}

TEST(FileIO, CompressedVariantsOfAMissingName) {
  write_all("var_a.gz", "from gz\n");
  // var_a itself does not exist, so RFile falls back to var_a.gz and decompresses it; var_b
  // likewise falls back to the .Z form.
  EXPECT_EQ(read_all("var_a"), "from gz\n");
  write_all("var_b.Z", "from Z\n");
  EXPECT_EQ(read_all("var_b"), "from Z\n");

  // With both var_c and var_c.Z present the plain file wins, and stderr gets a warning about the
  // ambiguity.
  write_all("var_c", "plain\n");
  write_all("var_c.Z", "compressed\n");
  CaptureStderr();
  EXPECT_EQ(read_all("var_c"), "plain\n");
  std::string err = GetCapturedStderr();
  // The expected warning embeds the assertw expression text, so this check fails if that
  // expression's source changes.
  EXPECT_NE(err.find("assertion warning: assertw(!FileExists(hform(\"%s.Z\",s))) in line"), std::string::npos);
  EXPECT_NE(err.find("# ** Using uncompressed version of 'var_c'\n"), std::string::npos);
}

TEST(FileIO, UserPipes) {
  // A name ending in a bar runs as a shell command whose output is read.
  EXPECT_EQ(read_all("printf 'a b\\n' |"), "a b\n");
  {
    // A leading bar feeds what is written into the command's standard input.
    WFile w("| tr a-z A-Z > pipe_out.txt");
    w() << "shout\n";
  }  // the command has finished when the file is closed
  EXPECT_EQ(raw_bytes("pipe_out.txt"), "SHOUT\n");
  CaptureStderr();
  {
    // A nonzero exit status from the command is reported only as a warning, not a fatal error.
    WFile w("| cat >/dev/null; exit 3");
    w() << "x";
  }
  EXPECT_NE(GetCapturedStderr().find("assertion warning: assertw(!ret)"), std::string::npos);

  // A bar alone does not make a pipe here: "a|" is opened as an ordinary file.
  put_raw("a|", "not a pipe\n");  // two characters: a plain name
  EXPECT_EQ(read_all("a|"), "not a pipe\n");
}

TEST(FileIO, StandardStreams) {
  {
    RFile r("-");
    // "-" maps to the process's own cin and cout rather than opening new streams.
    EXPECT_EQ(&r(), &std::cin);
    WFile w("-");
    EXPECT_EQ(&w(), &std::cout);
  }
  // Destroying the wrappers must neither close descriptors 0 and 1 nor leave cout in a failed
  // state.
  EXPECT_TRUE(std::cout.good());
  EXPECT_NE(fcntl(0, F_GETFD), -1);
  EXPECT_NE(fcntl(1, F_GETFD), -1);
}

TEST(FileIO, OpenFailures) {
  // A second argument of 0 turns a missing or empty name into success() returning false instead of
  // an exit.
  RFile r("no_such_file", 0);
  EXPECT_FALSE(r.success());
  RFile e("", 0);
  EXPECT_FALSE(e.success());
  // Without it the process exits with code 1, printing the name and then the fatal assertion; the
  // expected text is a regex, hence the escaped parentheses.
  EXPECT_EXIT(RFile("no_such_file"), ExitedWithCode(1),
              "# Could not open file 'no_such_file'\nFatal assertion error: assertnever\\(\\) in line [0-9]+ of file "
              "FileIO");
  EXPECT_EXIT(RFile("no_such_file.gz"), ExitedWithCode(1), "Could not open file 'no_such_file.gz'");
  WFile w("no_such_dir/x", 0);
  EXPECT_FALSE(w.success());
  EXPECT_EXIT(WFile("no_such_dir/x.Z"), ExitedWithCode(1), "Could not open file 'no_such_dir/x.Z'");
  // WFile given an empty name dies on an assertion about the name itself, before any open is
  // attempted.
  EXPECT_EXIT(WFile(""), ExitedWithCode(1), "assertx\\(s && \\*s\\)");
}

TEST(FileIO, CorruptCompressedInputIsFatal) {
  const std::string text = sample_text();
  write_all("good.gz", text);
  std::string gz = raw_bytes("good.gz");
  std::string badcrc = gz;
  // Flips bits in a byte of the gzip trailer's four CRC bytes, which precede the final four length
  // bytes, so the data decompresses fully but the checksum check fails.
  badcrc[badcrc.size() - 6] ^= 0x55;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"c_trunc.gz", gz.substr(0, gz.size() / 2), "Error reading compressed file 'c_trunc.gz'"},
      {"c_crc.gz", badcrc, "Error reading compressed file 'c_crc.gz'"},
      {"c_text.gz", "Vertex 1 0 0 0\n", "File 'c_text.gz' is not in gzip format"},
      {"c_empty.gz", "", "File 'c_empty.gz' is not in gzip format"},
      {"c_garbage.Z", "Vertex 1 0 0 0\n", "Decompression of 'c_garbage.Z' failed \\(exit status 1\\)"},
  };
  for (const Case& c : cases) {
    put_raw(c.name, c.bytes);
    // Some errors surface only while data is read, so the child drains every line and exits 0;
    // only a failure while opening or reading turns this into exit code 1.
    EXPECT_EXIT(
        {
          RFile f(c.name);
          std::string s;
          while (std::getline(f(), s)) {
          }
          exit(0);
        },
        ExitedWithCode(1), c.message)
        << c.name;
  }
}

TEST(FileIO, FailedCompressionAndWritesAreFatal) {
  // The death-test child runs with a PATH that cannot find the external compress program, so both
  // writing and reading a .Z name fail; the parent's environment is left as it was.
  EXPECT_EXIT(
      {
        setenv("PATH", "/nonexistent", 1);
        WFile w("nocompress.Z");
      },
      ExitedWithCode(1), "Could not run 'compress' to write 'nocompress.Z'");
  write_all("withz.Z", "abc");
  EXPECT_EXIT(
      {
        setenv("PATH", "/nonexistent", 1);
        RFile r("withz.Z");
      },
      ExitedWithCode(1), "Could not run 'compress' to read 'withz.Z'");
  // /dev/full accepts the open but fails writes, so the error appears when w flushes on
  // destruction; the case is skipped where the device is absent.
  if (FileExists("/dev/full")) {
    EXPECT_EXIT(
        {
          {
            WFile w("/dev/full");
            w() << "data\n";
          }
          exit(0);
        },
        ExitedWithCode(1), "Error writing file '/dev/full'");
  }
}

TEST(FileIO, DebugStream) {
  std::ostream& os = DebugStream();
  // DebugStream returns the same stream on each call, and its text lands in a file named
  // DebugStream in the working directory.
  EXPECT_EQ(&DebugStream(), &os);  // opened once
  os << "debug line" << std::endl;
  EXPECT_EQ(raw_bytes("DebugStream"), "debug line\n");
}
