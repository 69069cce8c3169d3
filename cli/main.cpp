// rayfold: the command line of the backprojection modules.
#include "commands.h"
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Takes the subcommand from the first argument, runs it and turns the outcome into the exit
// status. One table holds a command's name, usage text, entry point and note flags, so lookup,
// dispatch and help read the same rows. main looks the name up before its try block, because the
// handler for usage errors needs the row too, to choose whose usage to print. Help goes to stdout
// with status 0, a usage error to stderr with 2, and other exceptions to stderr with 1; otherwise
// the status is whatever the command returns.
const char* phantom_notes =
    "phantom options: --np --na --ns (angle counts), --plri --azii --speci (offsets, radians),\n"
    "  --bin-center, --blob y3,x3,y2,y1,sigma,amplitude (repeatable), --units peak|physical\n"
    "  (amplitude = peak of each projection, or the blob's own peak value with projections its\n"
    "  hyperplane integrals)\n"
    "defaults: type 1, nb 32; 8 angles in each family the type does not fix (32 for 2-D types),\n"
    "  1 in a fixed one.\n";
const char* module_notes =
    "modules: rayfold_lut32 (default), rayfold_direct64, rayfold_direct64_legacy, rayfold_direct32\n";
const char* quiet_note = "--quiet leaves out the module's text and the progress of its passes.\n";

// Which of the notes below a command's usage is followed by.
enum notes { with_phantom = 1, with_modules = 2, with_quiet = 4 };

struct command {
    const char* name;
    const char* usage;
    // Gets the arguments after the subcommand's name; what it returns becomes the exit status.
    int (*run)(const std::vector<std::string>&);
    // An OR of the flags above: demo has 1 | 2 | 4 = 7, phantom just 1.
    int notes;
};

// The full usage follows the order of these rows, and the first row with a matching name wins, so
// names must differ. A usage text has to end in a newline, since print_usage adds none.
const command commands[] = {
    {"demo",
     "  rayfold demo [--type T] [--nb N] [--angles K] [--module M] [--filter NAME] [--png FILE | --no-png]\n"
     "               [--quiet] [--modules DIR] [phantom options]\n"
     "Projects a phantom of blobs, reconstructs it with one module, then shows where each blob was\n"
     "placed and the nearest local maximum of the image, and writes a picture (demo.png in the\n"
     "current folder unless --png or --no-png says otherwise). Then the same projections, filtered\n"
     "by rayfold_filter (--filter NAME, Ram-Lak by default; --filter none leaves this out), are\n"
     "reconstructed too: each blob's true value beside the value at its centre, both images in\n"
     "the picture.\n",
     rayfold::cli::demo_command, with_phantom | with_modules | with_quiet},
    {"run",
     "  rayfold run --module M --in IN.mat --out OUT.mat [--filter NAME] [--png FILE] [--transcript FILE]\n"
     "              [--format auto|5|7.3] [--memory SIZE] [--quiet] [--modules DIR]\n"
     "Calls module M with the ten inputs read by name from IN.mat and writes image to OUT.mat.\n"
     "--memory SIZE (2GiB, 512MiB): computes the image slab by slab within SIZE, writing each slab\n"
     "  into the output (version 7.3) as it is done, so that the image is never whole in memory.\n"
     "--filter NAME: sino goes through rayfold_filter first (Ram-Lak, Shepp-Logan, Cosine, Hamming,\n"
     "  Hann or none), in the class the module computes in.\n"
     "--format: 5 is what Octave writes with save -v7 (and -v6), 7.3 the HDF5-based format for\n"
     "  data over 2 GiB; auto takes 5 unless the image needs 7.3.\n",
     rayfold::cli::run_command, with_modules | with_quiet},
    {"phantom",
     "  rayfold phantom --out FILE.mat [--type T] [--nb N] [--angles K] [--class double|single]\n"
     "                  [--format 5|7.3] [phantom options]\n"
     "Writes the sinogram of a blob phantom and the nine parameters to a MAT file.\n"
     "--format: 5 is what Octave writes with save -v7 (and -v6), 7.3 the HDF5-based format.\n",
     rayfold::cli::phantom_command, with_phantom},
    {"reconstruct",
     "  rayfold reconstruct --method sirt|cgls|fbp --in IN.mat --out OUT.mat [--iterations K]\n"
     "                      [--tolerance T] [--nonnegative] [--filter NAME] [--format auto|5|7.3]\n"
     "                      [--quiet] [--modules DIR]\n"
     "Reconstructs image from the ten inputs read by name from IN.mat and writes it to OUT.mat, as an\n"
     "array of D dimensions of side nb: SIRT or CGLS on the forward projector and the backprojector\n"
     "of the data's class (K iterations, default 20; stop early once the relative residual is at most\n"
     "T; --nonnegative clips SIRT's image at 0), or the filtered backprojection (--filter, default\n"
     "Ram-Lak). A bar counts the iterations.\n",
     rayfold::cli::reconstruct_command, with_phantom | with_modules | with_quiet},
    {"project",
     "  rayfold project --in IN.mat --out OUT.mat [--weights W.mat] [--type T] [--angles K] [--np P]\n"
     "                  [--na A] [--ns S] [--plri R] [--azii R] [--speci R] [--bin-center C]\n"
     "                  [--format auto|5|7.3] [--quiet] [--modules DIR]\n"
     "Projects the variable image of IN.mat with rayfold_project, the transpose of the backprojection\n"
     "(a single image in rayfold_lut32's geometry, any other class in rayfold_direct64's, in double),\n"
     "and writes sino with the nine parameters to OUT.mat, ready for run and reconstruct. nb is the\n"
     "image's side (it holds nb^D values, D the type's image dimensions); the angle counts, offsets\n"
     "and bin centre default as for phantom. --weights: the data weights too (variable weights,\n"
     "ns x na x np, the module's second output), to W.mat.\n",
     rayfold::cli::project_command, with_quiet},
};

// A null `only` prints the usage of all commands with all three notes; otherwise just that row's
// text and the notes its flags select.
void print_usage(std::FILE* out, const command* only) {
    std::fputs("usage:\n", out);
    // Rows are told apart by address, so `only` must point into this table and c must stay a
    // reference; a copied row would match nothing and its usage would be left out.
    for (const command& c : commands)
        if (!only || &c == only) std::fputs(c.usage, out);
    const int notes = only ? only->notes : with_phantom | with_modules | with_quiet;
    if (notes & with_phantom) std::fputs(phantom_notes, out);
    if (notes & with_modules) std::fputs(module_notes, out);
    if (notes & with_quiet) std::fputs(quiet_note, out);
    if (!only) std::fputs("rayfold COMMAND --help shows the usage of one command.\n", out);
}

// The match is exact, including case. The pointer leads into the static table, so it stays valid
// for the whole run; null means no such command.
const command* find_command(const std::string& name) {
    for (const command& c : commands)
        if (name == c.name) return &c;
    return nullptr;
}

// Looks at every argument, so --help wins wherever it stands, even in the place of an option's
// value: `run --in --help` prints the usage.
bool asks_for_help(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// The library's own texts for these name its types and limits, not the cause.
const char* out_of_memory = "rayfold: out of memory: the arrays these inputs or options need could not be obtained\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace rayfold::cli;
    // Skips the program name and the subcommand: `rayfold run --in A` leaves {"--in", "A"}. With
    // the program name alone the range starts at its own end and the list is empty.
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string name = argc > 1 ? argv[1] : "";
    // Null for an unknown or absent name and for the help words, which have no row; a usage error
    // then prints the full usage.
    const command* c = find_command(name);
    try {
        // Has to come before the null check on c, which would refuse the help words as unknown
        // subcommands.
        if (name == "help" || name == "--help" || name == "-h") {
            const command* about = args.empty() ? nullptr : find_command(args[0]);
            if (!args.empty() && !about) throw usage_error("unknown subcommand '" + args[0] + "'");
            print_usage(stdout, about);
            return 0;
        }
        // Both uses of c below rely on this check: print_usage would take a null as a request for
        // everything, and c->run would dereference it.
        if (!c) throw usage_error(name.empty() ? "no subcommand given" : "unknown subcommand '" + name + "'");
        // Answered before the command runs, so help needs none of the options the command itself
        // requires.
        if (asks_for_help(args)) {
            print_usage(stdout, c);
            return 0;
        }
        return c->run(args);
    } catch (const usage_error& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
        print_usage(stderr, c);
        return 2;
    } catch (const std::bad_alloc&) {
        // bad_alloc and length_error derive from std::exception, so their handlers must stay ahead
        // of the general one, or its what() text would be printed instead.
        std::fputs(out_of_memory, stderr);
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked for more elements than they can ever
        // hold, so an oversized count is reported as lack of memory too.
        std::fputs(out_of_memory, stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
    } catch (...) {
        std::fputs("rayfold: the program failed in a way it cannot describe\n", stderr);
    }
    // Reached only from the handlers that do not return; a command that finishes has returned its
    // status inside the try block.
    return 1;
}
