// The command line against careless and hostile use: it never aborts, never
// reads a file only in part, never reports a file it cannot read back, does
// only bounded work for absurd options, loses no file to a clash of paths
// and leaves no temporary file behind.
#include "mat5_fixture.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

using namespace cli_hostile;
namespace fs = std::filesystem;

const double nan = std::nan("");

// What no message of ours contains: the runtime's own texts and type names.
void expect_clear_failure(const program_result& r, int status = 1) {
    // When a signal ended the run, `status` holds the signal's number, so both checks are needed:
    // a hangup, signal 1, would otherwise pass for exit status 1.
    EXPECT_TRUE(r.exited) << "ended by signal " << r.status << "; stderr: " << r.err;
    EXPECT_EQ(r.status, status) << r.err;
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the program's name.
    EXPECT_EQ(r.err.rfind("rayfold: ", 0), 0u) << r.err;
    for (const char* leak : {"terminate", "std::", "bad_alloc", "max_size", "what()", "vector"})
        EXPECT_EQ(r.err.find(leak), std::string::npos) << "'" << leak << "' in: " << r.err;
}

TEST(CliHostile, ACallThatCannotWorkEndsWithAMessageNeverAnAbort) {
    struct row {
        const char* what;
        std::vector<std::string> args;
        std::vector<mat5_variable> in;  // f.mat holds the module inputs with these replaced
        const char* message;
    };
    // Each message is searched for byte by byte in stderr, so the spelling differs between the
    // direct and the lookup-table rows on purpose of matching each text exactly. For nb = 1e300
    // the product is 1*1*4*1e300 = 4e+300, against the 24 elements sino holds.
    const row rows[] = {
        {"np = NaN", {"run", "--module", "rayfold_direct32", "--in", "f.mat", "--out", "o.mat"},
         {{"np", {1, 1}, {nan}}}, "Input dimensions are inconsistant."},
        {"nb = NaN", {"run", "--module", "rayfold_direct32", "--in", "f.mat", "--out", "o.mat"},
         {{"nb", {1, 1}, {nan}}}, "Input dimensions are inconsistant."},
        {"np = NaN, lookup table", {"run", "--module", "rayfold_lut32", "--in", "f.mat", "--out", "o.mat"},
         {{"np", {1, 1}, {nan}}}, "Input dimensions are inconsistent."},
        {"nb = 1e300", {"run", "--module", "rayfold_lut32", "--in", "f.mat", "--out", "o.mat"},
         {{"nb", {1, 1}, {1e300}}}, "has 24 elements; expected np*na*ns*nb = 4e+300"},
        {"demo of nb 1e9", {"demo", "--nb", "1e9", "--no-png"}, {}, "for the phantom's sinogram"},
        {"demo of a million angles", {"demo", "--angles", "1000000", "--no-png"}, {}, "for the phantom's sinogram"},
        {"phantom of 1e9 angles", {"phantom", "--out", "p.mat", "--np", "1000000000", "--nb", "2", "--ns", "1",
                                   "--type", "5"}, {}, "memory available now"},
        {"demo of 1e9 angles", {"demo", "--np", "1000000000", "--nb", "2", "--ns", "1", "--type", "5", "--no-png"},
         {}, "memory available now"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string folder = fresh_folder("abort");
        // Written for every row, though the demo and phantom rows do not name it.
        write_file(folder + "/f.mat", mat5_file(module_variables(r.in)));
        const auto start = std::chrono::steady_clock::now();
        const program_result got = run_program(r.args, folder);
        // Absurd sizes must be refused before the work they ask for begins. The time is checked
        // only once the program has ended; it does not stop a run that hangs.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
        expect_clear_failure(got);
        EXPECT_NE(got.err.find(r.message), std::string::npos) << got.err;
        // Neither output may exist after a refusal; the folder was emptied for this row, so
        // nothing can remain from an earlier one.
        EXPECT_FALSE(fs::exists(folder + "/o.mat") || fs::exists(folder + "/p.mat"));
    }
}

TEST(CliHostile, AMalformedMatFileIsRefusedNeverHalfRead) {
    struct row {
        const char* what;
        mat5_variable sino;
        const char* message;
    };
    // In the first two rows the dimensions disagree with the data: 216*1*8 = 1728 bytes against
    // 10*8 = 80, and 1560000000*2*8 = 24960000000, beyond 32 bits, against 24*8 = 192. In the
    // third the dimensions are right and only the data tag is false, 0x7ffffff0 being 2147483632.
    const row rows[] = {
        {"216x1 declared, 80 bytes held", {"sino", {216, 1}, std::vector<double>(10, 1.0)},
         "variable 'sino' in f.mat declares 216x1 values (1728 bytes) but its data holds 80 bytes"},
        {"1560000000x2 declared in a small file", {"sino", {1560000000, 2}, std::vector<double>(24, 1.0)},
         "variable 'sino' in f.mat declares 1560000000x2 values (24960000000 bytes) but its data holds 192 bytes"},
        {"a data tag beyond the end of the file", {"sino", {24, 1}, std::vector<double>(24, 1.0), 0x7ffffff0},
         "declares 2147483632 bytes in an element, but only"},
        {"a negative dimension", {"sino", {-24, 1}, std::vector<double>(24, 1.0)},
         "variable 'sino' in f.mat has dimensions that cannot be read"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string folder = fresh_folder("malformed");
        // The other nine inputs stay valid, so a refusal can come only from sino.
        write_file(folder + "/f.mat", mat5_file(module_variables({r.sino})));
        const program_result got =
            run_program({"run", "--module", "rayfold_direct64", "--in", "f.mat", "--out", "o.mat"}, folder);
        expect_clear_failure(got);
        EXPECT_NE(got.err.find(r.message), std::string::npos) << got.err;
        EXPECT_FALSE(fs::exists(folder + "/o.mat"));
    }
    // The fixture itself is sound: unchanged, it gives an image.
    const std::string folder = fresh_folder("sound");
    // The same command as in the rows above, so their failures are due to the replaced variable
    // and not to the options or the fixture's layout. With nb 6 the image has 6*6 = 36 values.
    write_file(folder + "/f.mat", mat5_file(module_variables()));
    const program_result got =
        run_program({"run", "--module", "rayfold_direct64", "--in", "f.mat", "--out", "o.mat"}, folder);
    EXPECT_TRUE(got.exited && got.status == 0) << got.err;
    EXPECT_NE(got.out.find("image: 36x1 double written to o.mat"), std::string::npos) << got.out;
}

TEST(CliHostile, Version5RefusesAnImageBeyond2GiBBeforeTheCallAndBeforeWriting) {
    const std::string folder = fresh_folder("format5");
    // Type 1, nb 160: a column of 160^4 doubles, 4.9 GiB.
    write_file(folder + "/f.mat", mat5_file(module_variables({{"sino", {160, 1}, std::vector<double>(160, 1.0)},
                                                              {"ns", {1, 1}, {1}}, {"nb", {1, 1}, {160}},
                                                              {"bin_center", {1, 1}, {80.5}}, {"type", {1, 1}, {1}}})));
    // A result already in place shows whether a refused run touches its output: it must still hold
    // these bytes at the end.
    write_file(folder + "/o.mat", "an earlier result");
    const program_result got = run_program(
        {"run", "--module", "rayfold_direct64", "--in", "f.mat", "--out", "o.mat", "--format", "5"}, folder);
    expect_clear_failure(got);
    // 160^4 * 8 = 5242880000 bytes, which divided by 2^30 is 4.88 GiB.
    EXPECT_NE(got.err.find("variable 'image' takes 4.88 GiB; a version-5 MAT file holds at most 2 GiB"),
              std::string::npos) << got.err;
    // The module's own progress text serves as the sign that it was called, so its absence shows
    // that the size was checked first.
    EXPECT_EQ(got.out.find("Entering first loop"), std::string::npos) << "the module was called";
    EXPECT_EQ(read_file(folder + "/o.mat"), "an earlier result");
}

TEST(CliHostile, NoFileIsLostToAClashOfPaths) {
    struct row {
        const char* what;
        std::vector<std::string> files;  // options and paths after --module and --in f.mat
        const char* message;
    };
    // The rows need more than a comparison of path strings: "sub/../f.mat" must be resolved, a
    // hard link has another name for the same file, and new.mat does not exist yet, so there is no
    // file on disk to compare.
    const row rows[] = {
        {"--out is --in", {"--out", "f.mat"}, "--out f.mat is the input file of --in"},
        {"--out is --in, spelt otherwise", {"--out", "sub/../f.mat"}, "is the input file of --in"},
        {"--out is a hard link to --in", {"--out", "hard.mat"}, "is the input file of --in"},
        {"--out is a symbolic link to --in", {"--out", "soft.mat"}, "is the input file of --in"},
        {"--png is --in", {"--out", "o.mat", "--png", "./f.mat"}, "--png ./f.mat is the input file of --in"},
        {"--png is --out", {"--out", "o.mat", "--png", "o.mat"}, "--out and --png name the same file o.mat"},
        {"--transcript is --out", {"--out", "o.mat", "--transcript", "./sub/../o.mat"},
         "--out and --transcript name the same file"},
        {"--png is --out, both new", {"--out", "new.mat", "--png", "sub/../new.mat"}, "name the same file"},
        {"--out is a named pipe", {"--out", "pipe"}, "--out pipe exists and is not a regular file"},
        {"--out is a folder", {"--out", "sub"}, "--out sub exists and is not a regular file"},
        {"--out links to a folder", {"--out", "to_sub"}, "is not a regular file (it is a link to"},
        {"--out links to nothing", {"--out", "dangling"}, "--out dangling is a symbolic link to nothing"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string folder = fresh_folder("paths");
        // Kept in memory to compare with f.mat after the run, since most clashes here would
        // overwrite the input.
        const std::string input = mat5_file(module_variables());
        write_file(folder + "/f.mat", input);
        write_file(folder + "/o.mat", "an earlier result");
        // Must exist even for rows that only pass through it, as "sub/../f.mat" cannot be resolved
        // without it.
        fs::create_directory(folder + "/sub");
        fs::create_hard_link(folder + "/f.mat", folder + "/hard.mat");
        // A relative link target is taken from the link's own folder, so these hold wherever the
        // temporary folder lies.
        fs::create_symlink("f.mat", folder + "/soft.mat");
        fs::create_symlink("sub", folder + "/to_sub");
        fs::create_symlink("nothing", folder + "/dangling");
        // Opening a pipe for writing normally waits for a reader, and there is none here: a
        // program that opened it before checking its kind would hang.
        ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0644), 0);
        std::vector<std::string> args = {"run", "--module", "rayfold_lut32", "--in", "f.mat"};
        args.insert(args.end(), r.files.begin(), r.files.end());
        const program_result got = run_program(args, folder);
        expect_clear_failure(got);
        EXPECT_NE(got.err.find(r.message), std::string::npos) << got.err;
        EXPECT_EQ(read_file(folder + "/f.mat"), input);
        EXPECT_EQ(read_file(folder + "/o.mat"), "an earlier result");
        // The pipe and the dangling link must not have been replaced by regular files. is_symlink
        // looks at the link itself, where exists would follow it and find nothing.
        EXPECT_TRUE(fs::is_fifo(folder + "/pipe") && fs::is_symlink(folder + "/dangling"));
        EXPECT_FALSE(fs::exists(folder + "/new.mat"));
    }
}

TEST(CliHostile, ASymbolicLinkToAFileIsWrittenThroughAndKept) {
    const std::string folder = fresh_folder("through");
    write_file(folder + "/f.mat", mat5_file(module_variables()));
    fs::create_directory(folder + "/results");
    write_file(folder + "/results/o.mat", "an earlier result");
    // The target lies in another folder than the link, so the checks can tell writing through the
    // link from replacing it.
    fs::create_symlink("results/o.mat", folder + "/link.mat");
    const program_result got =
        run_program({"run", "--module", "rayfold_lut32", "--in", "f.mat", "--out", "link.mat"}, folder);
    ASSERT_TRUE(got.exited && got.status == 0) << got.err;
    EXPECT_TRUE(fs::is_symlink(folder + "/link.mat"));
    EXPECT_EQ(fs::read_symlink(folder + "/link.mat"), "results/o.mat");
    // The earlier text is gone and a MAT header stands in its place, so the new result reached the
    // target.
    EXPECT_EQ(read_file(folder + "/results/o.mat").rfind("MATLAB 5.0 MAT-file", 0), 0u);
    // A temporary file made next to the target, rather than next to the link, would show up here.
    for (const auto& e : fs::directory_iterator(folder + "/results"))
        EXPECT_EQ(e.path().filename(), "o.mat") << "left beside the target";
}

// The temporary files in a folder, ours by their name.
std::vector<std::string> temporaries(const std::string& folder) {
    // Only the start of the name counts, so the .stdout and .stderr files of a run in progress are
    // not taken for temporaries.
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".rayfold-", 0) == 0) found.push_back(e.path().filename());
    return found;
}

TEST(CliHostile, ASignalWhileWritingRemovesTheTemporaryFileAndEndsAsTheSignalDoes) {
    // A phantom of 26 million double values: some 200 MB to write.
    const std::vector<std::string> args = {"phantom", "--out", "p.mat", "--type", "5", "--nb", "4096", "--ns", "6400"};
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string folder = fresh_folder("signal");
        bool sent = false;
        // Returns true, to be called again, until a temporary file appears; then it sends the
        // signal once and returns false, which makes run_program wait for the end.
        const program_result got = run_program(args, folder, [&](int pid) {
            if (temporaries(folder).empty()) return true;
            kill(pid, sig);
            sent = true;
            return false;
        });
        // Without a signal sent, the checks below would say nothing about cleaning up.
        ASSERT_TRUE(sent) << "the program ended before it began writing: " << got.err;
        // The program must die of the signal itself, not exit with a status of its own, so that
        // its parent can see what ended it.
        EXPECT_FALSE(got.exited) << got.err;
        EXPECT_EQ(got.status, sig);
        EXPECT_TRUE(temporaries(folder).empty());
        EXPECT_FALSE(fs::exists(folder + "/p.mat"));
    }
}

TEST(CliHostile, ALaterRunRemovesOnlyTheTemporaryFilesOfEndedRuns) {
    const std::string folder = fresh_folder("stale");
    // A child that ends at once supplies the id of a process that has really ended. It must be
    // reaped too, because until then its id still counts as in use.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string of_ended = ".rayfold-" + std::to_string(ended) + "-o.mat.AbC123";
    // This test process is alive throughout the run, so its id stands for a run still writing.
    const std::string of_running = ".rayfold-" + std::to_string(getpid()) + "-o.mat.AbC123";
    // Two of the names carry a process id. ".rayfold-notes" shares only the prefix and "keep.txt"
    // not even that, so a cleanup that went by the prefix alone would be caught.
    for (const std::string& name : {of_ended, of_running, std::string(".rayfold-notes"), std::string("keep.txt")})
        write_file(folder + "/" + name, "left");
    write_file(folder + "/f.mat", mat5_file(module_variables()));
    const program_result got =
        run_program({"run", "--module", "rayfold_lut32", "--in", "f.mat", "--out", "o.mat"}, folder);
    ASSERT_TRUE(got.exited && got.status == 0) << got.err;
    EXPECT_FALSE(fs::exists(folder + "/" + of_ended));
    // The file with a living owner and the two without an id must all survive.
    for (const std::string& name : {of_running, std::string(".rayfold-notes"), std::string("keep.txt")})
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
}

}  // namespace
