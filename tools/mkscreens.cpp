// Writes the supplied exit pictures COLOR.SCR and MONO.SCR into the given directory.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/console.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkscreens DIR\n");
    return 2;
  }
  for (const char* name : {"COLOR.SCR", "MONO.SCR"}) {
    kobr::ScreenImage img{};
    for (size_t i = 0; i < img.size(); i += 2) {
      img[i] = ' ';
      img[i + 1] = 0x07;
    }
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
    if (!out) return 1;
  }
  return 0;
}
