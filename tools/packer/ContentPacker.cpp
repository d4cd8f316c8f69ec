// Command-line packer: one JSON content file in, its enciphered ".wo" twin out.
#include "game/catalogue/JsonParse.h"
#include "game/catalogue/TeaCipher.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Enciphers one JSON file with a key taken from a configuration file. main sorts the arguments,
// gets the key through readKey, loads the whole input, encrypts it in memory and writes the
// result. Exit code 2 means a bad command line and 1 a failed step. The output is opened only
// after encryption succeeds, so earlier failures leave an existing file untouched.
int usage()
{
    std::fprintf(stderr, "usage: lumicot-pack [--config FILE] INPUT.json [OUTPUT.wo]\n");
    return 2;
}

// The content_key= line of the packaging configuration; empty when missing or malformed.
std::string readKey(const std::string& configPath)
{
    std::ifstream in(configPath);
    std::string line;
    const std::string prefix = "content_key=";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            std::string key = line.substr(prefix.size());
            // The first matching line decides, even when its length is wrong. One trailing space
            // makes 17 characters and yields an empty key.
            return key.size() == 16 ? key : std::string();
        }
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    std::string config = LUMICOT_PACKAGING_CONFIG;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A final --config with no value falls through to the next branch and prints the usage.
        if (arg == "--config" && i + 1 < argc) {
            config = argv[++i];
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty() || files.size() > 2) return usage();

    const std::string key = readKey(config);
    if (key.empty()) {
        std::fprintf(stderr, "lumicot-pack: %s has no 16-character content_key\n", config.c_str());
        return 1;
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lumicot-pack: cannot read %s\n", files[0].c_str());
        return 1;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> cipher(size_t(teaChainEncryptedLength(int(plain.size()))));
    int length = TeaEncrypt(plain.data(), int(plain.size()), reinterpret_cast<const uint8_t*>(key.data()),
                            cipher.data(), int(cipher.size()));
    if (length < 0) return 1;

    const std::string output = files.size() == 2 ? files[1] : JsonParse::getEncipheredPath(files[0]);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    // Writes the length TeaEncrypt returned, not the buffer size.
    out.write(reinterpret_cast<const char*>(cipher.data()), length);
    // Flushing brings out buffered write errors before the exit code is chosen; a failed open is
    // caught here too, because the stream stays in its failed state.
    if (!out.flush()) {
        std::fprintf(stderr, "lumicot-pack: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
