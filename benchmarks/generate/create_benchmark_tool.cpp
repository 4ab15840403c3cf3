// Helper of create_benchmark.sh.
//   corpus DIR        writes the same ~200 MB tree on every run: text,
//                     semi-compressible and random files and a tree of
//                     50,000 small files
//   measure CMD ARGS  runs CMD and prints its wall time, peak memory, exit
//                     code and CPU time
//   random-file PATH BYTES  writes BYTES random bytes
//   zlib-size IMAGE   prints the size of the image's unpacked payload deflated
//                     by zlib in one stream at its default level, as gzip
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Has type std::size_t, so sizes built from it stay unsigned and match the other argument of
// std::min in RandomFile.
constexpr std::size_t kMiB = 1 << 20;

// splitmix64: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state steps by an odd constant, so it passes through all 2^64 values before repeating;
    // the shifts and multiplications only scramble a copy. Unsigned overflow wraps by definition,
    // which keeps the sequence the same on each host.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1. A bound of 0 would divide by zero, so callers must pass at least 1.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t state_;
};

// Reads errno for the message, so call it before anything else can overwrite the value. Exit code
// 2 is also what main returns for wrong usage.
[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "create_benchmark_tool: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

void MakeFolder(const std::string& path) {
    // An existing folder is accepted, so a corpus can be written again over an earlier one.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Die("mkdir " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Die("create " + path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) Die("write " + path);
    // Buffered bytes may reach the system only here, so a full disk can show up at the close
    // although fwrite succeeded.
    if (std::fclose(file) != 0) Die("close " + path);
}

std::string RandomBytes(Random& random, std::size_t size) {
    std::string bytes(size, '\0');
    // Each draw fills 8 bytes and the last one is cut to fit: a size of 13 copies 8 bytes, then 5,
    // and uses two draws. A size of 0 uses none.
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = random.Next();
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

// Words drawn with a skew towards the first ones, like prose.
std::string Text(Random& random, const std::vector<std::string>& words, std::size_t size) {
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        for (int i = 0; i < 12; ++i) {
            // Multiplying two draws and dividing by the count favours low indexes and stays in
            // range: with 400 words, draws of 100 and 200 give index 50, and the highest possible
            // is 399 * 399 / 400 = 398. The product is the same whichever draw is evaluated first,
            // so the text does not depend on the compiler.
            text += words[random.Below(words.size()) * random.Below(words.size()) / words.size()];
            text += ' ';
        }
        text.back() = '\n';
    }
    // The loop stops only after a whole line of 12 words, so the surplus is cut off, possibly
    // within a word.
    text.resize(size);
    return text;
}

// Half the 256-byte blocks repeat an earlier block with a few bytes changed,
// half are random: gzip gets about half of it.
std::string SemiCompressible(Random& random, std::size_t size) {
    constexpr std::size_t kBlock = 256;
    std::string bytes = RandomBytes(random, size);
    // Starts at the second block because the first has nothing before it to copy. A last piece
    // shorter than a block stays random.
    for (std::size_t block = kBlock; block + kBlock <= size; block += kBlock) {
        if (random.Below(2) == 0) continue;
        // Goes back 1 to 100 whole blocks, but never past the start: at offset 512 the choice is
        // 256 or 512 bytes. The longest distance, 25,600 bytes, lies within deflate's 32 KiB
        // window, so gzip can find the repeat. Going back at least one block also keeps the memcpy
        // ranges from overlapping.
        const std::size_t back = kBlock * (1 + random.Below(std::min<std::size_t>(block / kBlock, 100)));
        std::memcpy(bytes.data() + block, bytes.data() + block - back, kBlock);
        for (int i = 0; i < 4; ++i) bytes[block + random.Below(kBlock)] = static_cast<char>(random.Next());
    }
    return bytes;
}

// One generator serves the word list and then every file in turn, so adding, removing or
// reordering a draw changes all content made after it. The text, semi-compressible and random
// groups hold 50 MiB each, and the small files add about 49 MiB.
int MakeCorpus(const std::string& root) {
    Random random(20241216);
    std::vector<std::string> words;
    for (int i = 0; i < 400; ++i) {
        std::string word;
        // The length, 2 to 10 letters, is drawn once before the letters are.
        for (std::size_t n = 2 + random.Below(9); n > 0; --n) word += static_cast<char>('a' + random.Below(26));
        words.push_back(word);
    }
    MakeFolder(root);
    for (const char* folder : {"/text", "/semi", "/random", "/small"}) MakeFolder(root + folder);
    for (int i = 0; i < 40; ++i) {
        WriteFile(root + "/text/doc" + std::to_string(i) + ".txt", Text(random, words, 5 * kMiB / 4));
        WriteFile(root + "/semi/blob" + std::to_string(i) + ".dat", SemiCompressible(random, 5 * kMiB / 4));
    }
    for (int i = 0; i < 8; ++i) {
        WriteFile(root + "/random/noise" + std::to_string(i) + ".bin", RandomBytes(random, 25 * kMiB / 4));
    }
    for (int folder = 0; folder < 500; ++folder) {
        const std::string path = root + "/small/d" + std::to_string(folder);
        MakeFolder(path);
        for (int file = 0; file < 100; ++file) {
            // Sizes run from 0 to 2047, so some files may be empty. The size is drawn before the
            // content, and only the chosen branch below draws further.
            const std::size_t size = random.Below(2048);
            const bool text = file % 2 == 0;
            WriteFile(path + "/f" + std::to_string(file) + (text ? ".txt" : ".bin"),
                      text ? Text(random, words, size) : RandomBytes(random, size));
        }
    }
    return 0;
}

// The fixed seed makes a shorter file a prefix of a longer one. Text that does not start with a
// number is read as 0 and leaves an empty file.
int RandomFile(const std::string& path, const char* bytes) {
    Random random(20261217);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Die("create " + path);
    for (std::size_t left = std::strtoull(bytes, nullptr, 10); left > 0;) {
        // Working in chunks bounds the memory used. As 4 MiB is a multiple of 8, no draw is cut
        // before the end, so the bytes equal those of a single RandomBytes call.
        const std::string chunk = RandomBytes(random, std::min(left, 4 * kMiB));
        if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) Die("write " + path);
        left -= chunk.size();
    }
    if (std::fclose(file) != 0) Die("close " + path);
    return 0;
}

// Expects a null-terminated list, which the tail of main's argv is. The command inherits standard
// output, so the result line follows whatever it printed there.
int Measure(char** command) {
    // Taken before the fork, so the wall time includes creating the process and loading the
    // program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) Die("fork");
    if (child == 0) {
        ::execvp(command[0], command);
        std::fprintf(stderr, "create_benchmark_tool: cannot run %s: %s\n", command[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this child and of the descendants it waited for, without mixing
    // in the tool's own.
    if (::wait4(child, &status, 0, &usage) != child) Die("wait");
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Death by a signal becomes 128 plus its number, as in shells: signal 9 gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Wall seconds, peak memory in KiB (ru_maxrss on Linux), exit code, CPU seconds.
    std::printf("%.3f %ld %d %.3f\n", elapsed.count(), usage.ru_maxrss, code, cpu);
    return code;
}

// The payload is what lies between these two sizes: an image of 1,192 bytes has 1,000 bytes of it.
constexpr long kImageHeaderSize = 188;
constexpr long kImageTrailerSize = 4;

// Streams the payload through inflate and straight into a second deflate.
int ZlibSize(const char* imagePath) {
    FILE* image = std::fopen(imagePath, "rb");
    if (image == nullptr) Die(imagePath);
    std::fseek(image, 0, SEEK_END);
    long left = std::ftell(image) - kImageHeaderSize - kImageTrailerSize;
    std::fseek(image, kImageHeaderSize, SEEK_SET);
    z_stream in{}, out{};
    // Adding 16 to the window bits selects the gzip wrapper on both sides, so the printed size
    // includes the gzip header and trailer.
    if (inflateInit2(&in, 16 + MAX_WBITS) != Z_OK ||
        deflateInit2(&out, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        Die("zlib");
    }
    std::vector<unsigned char> packed(1 << 20), plain(1 << 20), repacked(1 << 20);
    std::uint64_t size = 0;
    int inflated = Z_OK;
    while (inflated != Z_STREAM_END) {
        // Input is read only once inflate has used up the last piece; a full output buffer can
        // leave some of it for the next round.
        if (in.avail_in == 0) {
            const std::size_t got = std::fread(packed.data(), 1, std::min<long>(left, packed.size()), image);
            if (got == 0) Die("the payload ends early");
            left -= static_cast<long>(got);
            in.next_in = packed.data();
            in.avail_in = static_cast<uInt>(got);
        }
        in.next_out = plain.data();
        in.avail_out = static_cast<uInt>(plain.size());
        inflated = inflate(&in, Z_NO_FLUSH);
        if (inflated != Z_OK && inflated != Z_STREAM_END) Die("the payload is damaged");
        out.next_in = plain.data();
        out.avail_in = static_cast<uInt>(plain.size() - in.avail_out);
        // Z_FINISH goes with the last unpacked piece only. Finishing earlier would end the stream
        // and split the data.
        const int flush = inflated == Z_STREAM_END ? Z_FINISH : Z_NO_FLUSH;
        int deflated = Z_OK;
        // A full output buffer means deflate may hold more, so it is called again. After Z_FINISH
        // the loop goes on until the trailer is out. The packed bytes are counted and then
        // overwritten, never kept.
        do {
            out.next_out = repacked.data();
            out.avail_out = static_cast<uInt>(repacked.size());
            deflated = deflate(&out, flush);
            size += repacked.size() - out.avail_out;
        } while (out.avail_out == 0 || (flush == Z_FINISH && deflated != Z_STREAM_END));
    }
    std::fclose(image);
    inflateEnd(&in);
    deflateEnd(&out);
    std::printf("%llu\n", static_cast<unsigned long long>(size));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "corpus") == 0) return MakeCorpus(argv[2]);
    // Takes any number of arguments, as they belong to the command, and passes its exit code on as
    // the tool's own.
    if (argc >= 3 && std::strcmp(argv[1], "measure") == 0) return Measure(argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "zlib-size") == 0) return ZlibSize(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "random-file") == 0) return RandomFile(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: %s corpus DIR | measure COMMAND [ARGS...] | zlib-size IMAGE | random-file PATH BYTES\n",
                 argv[0]);
    return 2;
}
