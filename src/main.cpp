// Placeholder until the main frame exists.
#include <cstdio>

int main(int argc, char** argv)
{
  std::printf("OrvaPro 98: the platform layer and subsystems are being built; the main window is not "
              "available yet.\n");
  return 0;
}
