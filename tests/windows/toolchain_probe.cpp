// Proves the Windows cross toolchain end to end: libarchive writes and reads
// a gzip ustar archive, zlib computes CRC-32, CLI11 parses the command line,
// std::thread runs (POSIX thread model, winpthread linked statically).
//   toolchain_probe ARCHIVE    exit 0 when every check passed

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// WriteArchive stores this name and text and ReadArchive compares against the same constants, so
// the round trip has one expectation.
constexpr char kEntryName[] = "./user_ver";
constexpr char kEntryText[] = "1.0.0.1";

// The result is false in every case, so a caller can print the reason and record the failure in
// one assignment to ok.
bool Fail(const std::string& what) {
  std::fprintf(stderr, "toolchain_probe: %s\n", what.c_str());
  return false;
}

// archive_error_string is cleared by the next call: take it at once.
bool FailArchive(const std::string& what, archive* a) {
  const char* reason = archive_error_string(a);
  // A null reason needs the fallback text, since adding a null pointer to a std::string is
  // undefined.
  return Fail(what + ": " + (reason ? reason : "no reason given"));
}

bool WriteArchive(const std::string& path) {
  // The setup calls below are chained with &&, so the first failure stops the chain and its reason
  // is still in the handle for FailArchive.
  archive* a = archive_write_new();
  bool ok = archive_write_add_filter_gzip(a) == ARCHIVE_OK &&
            archive_write_set_format_ustar(a) == ARCHIVE_OK &&
            archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
  if (!ok) {
    FailArchive("cannot open " + path + " for writing", a);
    archive_write_free(a);
    return false;
  }
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, kEntryName);
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  // A ustar header comes before the data and carries its length, here 7 bytes, so the size must be
  // set before the header is written.
  archive_entry_set_size(entry, std::strlen(kEntryText));
  if (archive_write_header(a, entry) != ARCHIVE_OK) {
    ok = FailArchive("cannot write the header of " + std::string(kEntryName), a);
  } else if (archive_write_data(a, kEntryText, std::strlen(kEntryText)) !=
             static_cast<la_ssize_t>(std::strlen(kEntryText))) {
    ok = FailArchive("cannot write the data of " + std::string(kEntryName), a);
  }
  archive_entry_free(entry);
  // Close flushes the gzip trailer; its failure means a truncated file.
  if (archive_write_close(a) != ARCHIVE_OK && ok) {
    // Close runs even after an earlier failure, but its error is reported only if nothing failed
    // before, so the first cause is the one printed.
    ok = FailArchive("cannot finish " + path, a);
  }
  archive_write_free(a);
  return ok;
}

bool ReadArchive(const std::string& path) {
  archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  if (archive_read_open_filename(a, path.c_str(), 10240) != ARCHIVE_OK) {
    FailArchive("cannot open " + path + " for reading", a);
    archive_read_free(a);
    return false;
  }
  bool ok = true;
  archive_entry* entry = nullptr;
  if (archive_read_next_header(a, &entry) != ARCHIVE_OK) {
    ok = FailArchive("cannot read the first header of " + path, a);
  } else {
    // The buffer is larger than the 7-byte text, so extra bytes in the entry raise n and fail the
    // comparison instead of being cut off.
    std::array<char, 64> data{};
    const la_ssize_t n = archive_read_data(a, data.data(), data.size());
    if (std::strcmp(archive_entry_pathname(entry), kEntryName) != 0) {
      ok = Fail(std::string("first entry is ") + archive_entry_pathname(entry));
    } else if (archive_entry_filetype(entry) != AE_IFREG ||
               (archive_entry_perm(entry) & 07777) != 0644) {
      // The mask 07777 includes the setuid, setgid and sticky bits, so mode 04644 is refused as
      // well as 0600.
      ok = Fail("first entry is not a regular file with mode 0644");
    } else if (n < 0 || std::string(data.data(), n) != kEntryText) {
      // A negative n means a read error; it is tested first because as a string length it would
      // convert to a huge value.
      ok = Fail("first entry does not hold the version text");
    } else if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP ||
               archive_format(a) != ARCHIVE_FORMAT_TAR_USTAR) {
      ok = Fail(std::string("not gzip ustar but ") + archive_filter_name(a, 0) +
                " " + archive_format_name(a));
    } else if (archive_read_next_header(a, &entry) != ARCHIVE_EOF) {
      // Only ARCHIVE_EOF passes, so a read error after the first entry also ends here. This check
      // comes last because it moves the reader past that entry.
      ok = Fail("more than one entry");
    }
  }
  archive_read_free(a);
  return ok;
}

// Computes the checksum on a worker thread, so one check exercises both zlib and std::thread.
bool CheckCrc32() {
  // The check value of CRC-32 (reflected 0xEDB88320) over "123456789".
  constexpr char kCheckInput[] = "123456789";
  uLong crc = 0;
  std::thread worker([&] {
    // The inner call returns zlib's initial CRC value. The size less 1 drops the terminating null:
    // 10 - 1 = 9 digits.
    crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(kCheckInput),
                sizeof kCheckInput - 1);
  });
  // The join must come before crc is read: it makes the worker's write visible here.
  worker.join();
  if (crc != 0xCBF43926UL) {
    char text[64];
    std::snprintf(text, sizeof text, "crc32 gives 0x%08lX, expected 0xCBF43926", crc);
    return Fail(text);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks the Windows cross toolchain"};
  std::string path;
  app.add_option("archive", path, "archive file to write and read back")->required();
  // On a parse error or a help request this macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);

  if (archive_version_number() != ARCHIVE_VERSION_NUMBER) {
    Fail(std::string("archive.h and the library differ: ") + archive_version_string());
    return 1;
  }
  // The order matters: ReadArchive needs the file WriteArchive has just finished, and && skips it
  // when writing failed.
  const bool ok = CheckCrc32() && WriteArchive(path) && ReadArchive(path);
  if (ok) {
    std::printf("%s, zlib %s: all checks passed\n", archive_version_string(), zlibVersion());
  }
  return ok ? 0 : 1;
}
