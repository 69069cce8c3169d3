// rayfold: the command line of the backprojection modules.
#include "commands.h"
#include "options.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

const char* usage =
    "usage:\n"
    "  rayfold demo [--type T] [--nb N] [--angles K] [--module M] [--png FILE | --no-png] [--modules DIR]\n"
    "  rayfold run --module M --in IN.mat --out OUT.mat [--png FILE] [--transcript FILE]\n"
    "              [--format auto|5|7.3] [--modules DIR]\n"
    "  rayfold phantom --out FILE.mat [--type T] [--nb N] [--angles K] [--class double|single]\n"
    "                  [--format 5|7.3]\n"
    "phantom options of demo and phantom: --np --na --ns (angle counts), --plri --azii --speci\n"
    "  (offsets, radians), --bin-center, --blob y3,x3,y2,y1,sigma,amplitude (repeatable),\n"
    "  --units peak|physical (amplitude = peak of each projection, or the blob's own peak value\n"
    "  with projections its hyperplane integrals)\n"
    "modules: rayfold_lut32 (default), rayfold_direct64, rayfold_direct64_legacy, rayfold_direct32\n"
    "defaults: type 1, nb 32; 8 angles in each family the type does not fix (32 for 2-D types),\n"
    "  1 in a fixed one; the demo writes demo.png in the current folder.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace rayfold::cli;
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "demo") return demo_command(args);
        if (command == "run") return run_command(args);
        if (command == "phantom") return phantom_command(args);
        if (command == "help" || command == "--help" || command == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        throw usage_error(command.empty() ? "no subcommand given" : "unknown subcommand '" + command + "'");
    } catch (const usage_error& e) {
        std::fprintf(stderr, "rayfold: %s\n%s", e.what(), usage);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
        return 1;
    }
}
