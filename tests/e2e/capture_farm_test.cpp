// The farm scripts end to end: shards and assembly through GNU parallel on this machine, and through a Slurm job
// array and its follow-up job on a private single-node cluster that the test starts and stops itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data_files.h"
#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tests/support/program_run.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// Runs capture-farm.sh with `args`, at most `bound`: past it the script and everything it started are killed.
RunResult runFarm(const std::vector<std::string>& args, std::chrono::seconds bound = 150s,
                  const fs::path& workingFolder = {}) {
    ProcessOptions options;
    options.program = "bash";
    options.arguments = {(sourceDir() / "scripts" / "farm" / "capture-farm.sh").string()};
    options.arguments.insert(options.arguments.end(), args.begin(), args.end());
    options.workingDirectory = workingFolder;
    options.keepStdout = true;
    ChildProcess farm(options);
    RunResult result;
    if (const std::optional<ProcessEnd> end = farm.waitForEnd(bound)) {
        result.status = end->exited ? end->exitCode : 128 + end->signal;
    } else {
        ADD_FAILURE() << "capture-farm.sh did not end within " << bound.count() << " s";
    }
    result.output = farm.stdoutText();
    result.error = farm.stderrText();
    return result;
}

// The span every farm test renders: 9 to 11 s at 10 fps, 20 frames, tiny, in 4 segments of 5 frames (frames 90
// to 94, 95 to 99, 100 to 104 and 105 to 109): shard K of N takes the segments K, K + N, ...
std::vector<std::string> shortSpan(std::vector<std::string> args) {
    args.insert(args.end(), {"--from", "9", "--to", "11", "--fps", "10", "--size", "64x36", "--segment-frames", "5",
                             "--tools", runDir().string()});
    return args;
}

// The segment files in a farm's folder (each has its record beside it).
std::vector<std::string> segmentsIn(const fs::path& out) {
    std::vector<std::string> names;
    for (const std::string& name : filesIn(out / "segments")) {
        if (name.ends_with(".mp4") && fs::exists(out / "segments" / (name.substr(0, name.size() - 4) + ".txt"))) {
            names.push_back(name);
        }
    }
    return names;
}

const std::vector<std::string> kShortSpanSegments{"segment_000090-000094.mp4", "segment_000095-000099.mp4",
                                                  "segment_000100-000104.mp4", "segment_000105-000109.mp4"};

void expectTheVideoOfTheShortSpan(const fs::path& video) {
    const std::vector<Stream> streams = streamsOf(video);
    ASSERT_EQ(streams.size(), 2u) << video;
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].width, kWidth);
    EXPECT_EQ(streams[0].frames, 20);
    EXPECT_EQ(streams[1].type, "audio");
    EXPECT_NEAR(audioSeconds(video), 2.0, 0.05);
}

TEST(CaptureFarm, ABadCommandOrAnIncompleteToolsFolderGetsOneLine) {
    const fs::path dir = scratchFolder("farm_refusals");
    const fs::path empty = dir / "empty tools";
    const fs::path partial = dir / "partial";
    fs::create_directories(empty);
    fs::create_directories(partial);
    // Everything of a run folder but the soundtrack.
    for (const char* name : {"orvanth-capture", "data-files.sh", kShoutOutStripFile}) {
        fs::create_symlink(runDir() / name, partial / name);
    }
    const std::string noSoundtrack = std::string("has no readable ") + kSoundtrackFile;
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--out", out}, "give --shards N"},
        {{"--shards", "0", "--out", out}, "--shards wants a whole number"},
        {{"--shards", "2", "--out", out, "--from", "1;rm"}, "--from wants a time in seconds, not '1;rm'"},
        {{"--shards", "2", "--out", out, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--shards", "2", "--out"}, "--out needs a value"},
        {{"--shards", "2", "--out", out, "--tools", (dir / "none").string()}, "is not there: build first"},
        {{"--shards", "2", "--out", out, "--tools", empty.string()}, "has no readable orvanth-capture"},
        {{"--shards", "2", "--out", out, "--tools", partial.string()}, noSoundtrack},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--video", "x.avi"}, "wants a .mp4 or .mkv"},
        // What the capture tool would refuse, asked of it before anything is made or submitted.
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--size", "65x37"},
         "a video needs an even width and height, not 65x37"},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--size", "8x8"}, "16 to 8192"},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--from", "10", "--to", "9"},
         "empty or reversed"},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--video", (dir / "none" / "v.mp4").string()},
         "cannot use the output folder " + (dir / "none").string() + ": it is not there"},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--video", (dir / "v.mp4").string()},
         "is a folder, not a file"},
        {{"--shards", "2", "--out", (dir / "other").string(), "--tools", runDir().string(), "--fps", "30"},
         "at 10 fps, not 30"},
        {{"--shards", "2", "--out", (dir / "stale").string(), "--tools", runDir().string(), "--from", "9", "--to", "11",
          "--fps", "10", "--size", "64x36", "--segment-frames", "5"},
         "the frames of segment_000090-000094.mp4 in " + (dir / "stale").string() +
             "/segments/ were drawn by another build of the demo (segment_000090-000094.txt): use another folder"},
    };
    fs::create_directories(dir / "v.mp4");
    // A farm's folder holding frames at 10 fps.
    fs::create_directories(dir / "other" / "frames");
    std::ofstream(dir / "other" / "frames" / "orvanth-frames.txt")
        << "orvanth-capture frame folder\nfps 10\ngrid-origin 0\nsize 1280x720\npicture final\nprogram x\nstrip x\n";
    // A farm's folder holding a segment that another build made.
    fs::create_directories(dir / "stale" / "segments");
    std::ofstream(dir / "stale" / "segments" / "segment_000090-000094.txt")
        << "orvanth-capture video segment\nfps 10\ngrid-origin 0\nsize 64x36\npicture final\nprogram x\nstrip x\n"
        << "first-frame 90\nframes 5\nencoder x\nbytes 1\nhash x\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const RunResult run = runFarm(c.args, 30s);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error, "capture-farm")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing is made for a refused command";
    EXPECT_EQ(filesIn(dir / "other"), std::vector<std::string>{"frames"});
    EXPECT_EQ(filesIn(dir / "stale"), std::vector<std::string>{"segments"});
}

TEST(CaptureFarm, TheEstimateForNMachinesComesFromTheBench) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("farm_estimate");
    const RunResult run = runFarm(shortSpan({"--shards", "4", "--bench", "2"}));
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(isOneLine(run.output, "capture-farm")) << run.output;
    EXPECT_NE(run.output.find("capture-farm: 20 frames (9 to 11 s at 10 fps, 64x36) at "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" ms each to encode: about "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("on 4 machines like this one (5 frames at most each, in segments of 5: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" joining), "), std::string::npos) << run.output;
}

// A tools folder whose orvanth-capture is a stand-in: it records its arguments and prints the given text as its
// figures (or fails), so the estimate's arithmetic and the reading of the figures can be checked exactly.
fs::path standInTools(const fs::path& dir, const std::string& figures, int status) {
    const fs::path tools = dir / "tools";
    fs::create_directories(tools);
    for (const char* data : {"data-files.sh", kShoutOutStripFile, kSoundtrackFile}) {
        fs::create_symlink(runDir() / data, tools / data);
    }
    std::ofstream(dir / "figures") << figures;
    std::ofstream(tools / "orvanth-capture") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"" << (dir / "arguments").string()
                                             << "\"\ncat \"" << (dir / "figures").string() << "\"\nexit " << status
                                             << "\n";
    fs::permissions(tools / "orvanth-capture", fs::perms::owner_all);
    return tools;
}

TEST(CaptureFarm, TheEstimateIsReadFromTheBenchsJsonFigures) {
    if (!tools::isOnPath("jq")) GTEST_SKIP() << "jq is not installed (scripts/install-deps.sh test)";
    const std::string figures =
        R"({"frames":8,"width":1280,"height":720,"picture":"final","renderer":"a GL","at":null,)"
        R"("milliseconds":{},"frames_per_second":0.07,)"
        R"("capture":{"from":0.0,"to":264.0,"fps":60,"frames":15840,"milliseconds_per_frame":14995.9,)"
        R"("drawing_seconds":1.0,"seconds":2.0,"segment_frames":120,"segment_milliseconds_per_frame":14.0,)"
        R"("sound_seconds":5.0,"join_seconds":3.0}})";
    struct Case {
        const char* what;
        std::string figures;
        int status;  // the stand-in's
        int farmStatus;
        std::string said;  // on standard output when the farm ends with 0, on standard error otherwise
        const char* shards = "16";
    };
    std::string readmeFigures = figures;
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"14995.9", "389.9"}, {":14.0,", ":51.8,"}, {":5.0,", ":6.0,"}, {":3.0}", ":8.0}"}}) {
        readmeFigures.replace(readmeFigures.find(from), from.size(), to);
    }
    const std::vector<Case> cases = {
        // The README's example: 132 segments of 120 frames, 14 for the busiest of 10 shards (0 and 1; shard 1 has the
        // last segment and encodes the sound too).
        {"the README's figures", readmeFigures, 0, 0,
         "capture-farm: 15840 frames (0 to 264 s at 60 fps, 1280x720) at 389.9 ms each here, and 51.8 ms each to "
         "encode: about 0:12:36 on 10 machines like this one (1680 frames at most each, in segments of 120: 0:10:55 "
         "drawing, 0:01:27 encoding, 0:00:06 for the sound on one, then 0:00:08 joining), 1:56:51 on one\n",
         "10"},
        // 9 segments for the busiest of 16 shards, shard 3 among them, which encodes the sound too; with 1930 frames,
        // 17 segments, the last one of 10 frames: shard 0 has two, 130 frames, and the sound.
        {"the figures", figures, 0, 0,
         "capture-farm: 15840 frames (0 to 264 s at 60 fps, 1280x720) at 14995.9 ms each here, and 14.0 ms each to "
         "encode: about 4:30:19 on 16 machines like this one (1080 frames at most each, in segments of 120: 4:29:56 "
         "drawing, 0:00:15 encoding, 0:00:05 for the sound on one, then 0:00:03 joining), 66:02:45 on one\n"},
        {"a short last segment", std::string(figures).replace(figures.find("\"frames\":15840"), 14, "\"frames\":1930"),
         0, 0,
         "capture-farm: 1930 frames (0 to 264 s at 60 fps, 1280x720) at 14995.9 ms each here, and 14.0 ms each to "
         "encode: about 0:32:39 on 16 machines like this one (130 frames at most each, in segments of 120: 0:32:29 "
         "drawing, 0:00:02 encoding, 0:00:05 for the sound on one, then 0:00:03 joining), 8:02:57 on one\n"},
        {"a table for people", "capture of 0 to 264 s at 60 fps (15840 frames)", 0, 2,
         "capture-farm: the bench's figures could not be read ("},
        {"a figure missing", R"({"width":1280,"height":720,"capture":{"frames":15840}})", 0, 2,
         "capture-farm: the bench's figures could not be read (jq: error"},
        {"a figure that is no number", std::string(figures).replace(figures.find("15840"), 5, "\"15840\""), 0, 2,
         "a figure is missing"},
        {"no video steps timed", std::string(figures).replace(figures.find("3.0}"), 3, "null"), 0, 2,
         "a figure is missing"},
        {"a failed bench", "", 1, 2, "capture-farm: the bench did not run here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = scratchFolder("farm_estimate_stand_in");
        const fs::path tools = standInTools(dir, c.figures, c.status);
        const RunResult run = runFarm({"--shards", c.shards, "--bench", "8", "--size", "1280x720", "--to", "264",
                                       "--tools", tools.string()}, 30s);
        EXPECT_EQ(run.status, c.farmStatus) << run.error;
        if (c.farmStatus == 0) {
            EXPECT_EQ(run.output, c.said);
            EXPECT_EQ(run.error, "");
        } else {
            EXPECT_TRUE(isOneLine(run.error, "capture-farm")) << run.error;
            EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
            EXPECT_EQ(run.output, "");
        }
        // The tool was asked for its figures as JSON, over the span and at the size given.
        const std::string arguments = readFile(dir / "arguments");
        for (const char* asked : {"--bench\n8\n", "--json\n", "--to\n264\n", "--size\n1280x720\n"}) {
            EXPECT_NE(arguments.find(asked), std::string::npos) << asked << " not in:\n" << arguments;
        }
    }
}

// A frame name taken by a folder: the shard that draws that frame cannot write it and fails.
void blockFrame(const fs::path& out, const std::string& name) { fs::create_directories(out / "frames" / name / "x"); }

TEST(CaptureFarm, GnuParallelOnThisMachineRendersTheShardsAndAssemblesTheVideo) {
    ORVANTH_REQUIRE_GL();
    if (!tools::isOnPath("parallel")) GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh)";
    const fs::path dir = scratchFolder("farm_parallel");
    const fs::path out = dir / "shared folder";
    const fs::path video = dir / "the demo.mkv";
    RunResult run =
        runFarm(shortSpan({"--parallel", ":", "--shards", "3", "--out", out.string(), "--video", video.string()}));
    ASSERT_EQ(run.status, 0) << run.output << run.error;
    EXPECT_EQ(framesIn(out / "frames").size(), 20u);
    EXPECT_EQ(segmentsIn(out), kShortSpanSegments);
    expectTheVideoOfTheShortSpan(video);

    const fs::path failing = dir / "failing";
    blockFrame(failing, "frame_000096.png");  // in segment 1, shard 1 of 3's
    run = runFarm(shortSpan({"--parallel", ":", "--shards", "3", "--out", failing.string()}));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find("capture-farm: shards 1 failed"), std::string::npos) << run.error;
    EXPECT_FALSE(fs::exists(failing / "orvanth.mp4"));
    EXPECT_EQ(segmentsIn(failing), (std::vector<std::string>{kShortSpanSegments[0], kShortSpanSegments[2],
                                                             kShortSpanSegments[3]}));
    // Every try of the failing shard is in its log, not only the last one GNU parallel shows.
    const std::string log = readFile(failing / "logs" / "shard-1.log");
    int tries = 0;
    for (std::size_t at = log.find("--- shard 1/3"); at != std::string::npos; at = log.find("--- shard 1/3", at + 1)) {
        ++tries;
    }
    EXPECT_EQ(tries, 2) << log;  // the first try and the one retry

    // The node mended, the same command again: the whole segments are kept, only the lost one is made.
    fs::remove_all(failing / "frames" / "frame_000096.png");
    run = runFarm(shortSpan({"--parallel", ":", "--shards", "3", "--out", failing.string()}));
    ASSERT_EQ(run.status, 0) << run.output << run.error;
    for (const char* said : {"shard 0/3: 0 frames drawn, 0 already there; 0 segments encoded, 2 already there",
                             "shard 1/3: 4 frames drawn, 1 already there; 1 segments encoded, 0 already there",
                             "shard 2/3: 0 frames drawn, 0 already there; 0 segments encoded, 1 already there"}) {
        EXPECT_NE(run.error.find(said), std::string::npos) << said << " not in:\n" << run.error;
    }
    EXPECT_EQ(segmentsIn(failing), kShortSpanSegments);
    expectTheVideoOfTheShortSpan(failing / "orvanth.mp4");
}

// Paths that a file system takes, relative to the working folder: a leading dash, GNU parallel's braces, Slurm's
// percent and a space. The tools folder goes in by such a name too.
TEST(CaptureFarm, PathsWithDashesBracesPercentAndSpacesWork) {
    ORVANTH_REQUIRE_GL();
    if (!tools::isOnPath("parallel")) GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh)";
    const fs::path dir = scratchFolder("farm_odd_paths");
    fs::create_directory_symlink(runDir(), dir / "-tools {}");
    std::vector<std::string> args =
        shortSpan({"--parallel", ":", "--shards", "2", "--out", "-out {} 50%", "--video", "-the {1} %a.mkv"});
    args.back() = "-tools {}";  // --tools, relative
    const RunResult run = runFarm(args, 150s, dir);
    ASSERT_EQ(run.status, 0) << run.output << run.error;
    EXPECT_EQ(framesIn(dir / "-out {} 50%" / "frames").size(), 20u);
    expectTheVideoOfTheShortSpan(dir / "-the {1} %a.mkv");
}

// A single-node Slurm cluster of our own: munged as the munge user with its own key and socket, slurmctld and
// slurmd as root with their own configuration, state and spool under a temporary folder, on unused ports. Every
// daemon is stopped by its pid when the fixture ends, whatever happened.
class PrivateSlurm {
public:
    ~PrivateSlurm() { stop(); }

    // Starts the cluster and waits until its node is idle; otherwise says why not.
    bool start(std::string& why) {
        if (geteuid() != 0) return refuse(why, "not root: slurmctld and slurmd of a private cluster run as root");
        for (const char* program : {"munged", "setpriv", "slurmctld", "slurmd", "sbatch", "squeue", "scontrol", "sinfo",
                                    "scancel"}) {
            if (!tools::isOnPath(program)) return refuse(why, std::string(program) + " is not on PATH (slurm-wlm, munge)");
        }
        const passwd* munge = getpwnam("munge");
        if (munge == nullptr) return refuse(why, "there is no munge user");
        char folder[] = "/tmp/orvanth-slurm-XXXXXX";  // short: socket paths have a length limit
        if (mkdtemp(folder) == nullptr) return refuse(why, "cannot make a temporary folder");
        dir_ = folder;
        chmod(folder, 0755);
        const fs::path mungeDir = dir_ / "munge";
        fs::create_directories(mungeDir);
        fs::create_directories(dir_ / "state");
        fs::create_directories(dir_ / "spool");
        const fs::path key = mungeDir / "munge.key";
        {
            std::ifstream random("/dev/urandom", std::ios::binary);
            std::string bytes(1024, '\0');
            random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            std::ofstream(key, std::ios::binary) << bytes;
        }
        chmod(key.c_str(), 0400);
        if (chown(key.c_str(), munge->pw_uid, munge->pw_gid) != 0 ||
            chown(mungeDir.c_str(), munge->pw_uid, munge->pw_gid) != 0) {
            return refuse(why, "cannot give the munge key to the munge user");
        }
        const fs::path socket = mungeDir / "munge.sock";
        launch("munged", {"setpriv", "--reuid=munge", "--regid=munge", "--init-groups", "munged", "--foreground",
                          "--socket=" + socket.string(), "--key-file=" + key.string(),
                          "--log-file=" + (mungeDir / "munged.log").string(),
                          "--pid-file=" + (mungeDir / "munged.pid").string(),
                          "--seed-file=" + (mungeDir / "munged.seed").string()});
        if (!waitFor([&] { return fs::exists(socket); }, 10s)) return refuse(why, "munged did not start: " + logs());

        const tools::ChildResult node = tools::runChild({"slurmd", "-C"}, "");
        const std::string nodeLine = node.output.substr(0, node.output.find('\n'));
        if (node.exitStatus != 0 || nodeLine.rfind("NodeName=", 0) != 0) return refuse(why, "slurmd -C said nothing");
        const fs::path conf = dir_ / "slurm.conf";
        std::ofstream(conf) << "ClusterName=orvanthfarm\n"
                            << "SlurmctldHost=" << nodeLine.substr(9, nodeLine.find(' ') - 9) << "(127.0.0.1)\n"
                            << "SlurmctldPort=" << unusedPort() << "\nSlurmdPort=" << unusedPort() << "\n"
                            << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << socket.string() << "\n"
                            << "SlurmUser=root\nSlurmdUser=root\n"
                            << "StateSaveLocation=" << (dir_ / "state").string() << "\n"
                            << "SlurmdSpoolDir=" << (dir_ / "spool").string() << "\n"
                            << "SlurmctldPidFile=" << (dir_ / "slurmctld.pid").string() << "\n"
                            << "SlurmdPidFile=" << (dir_ / "slurmd.pid").string() << "\n"
                            << "SlurmctldLogFile=" << (dir_ / "slurmctld.log").string() << "\n"
                            << "SlurmdLogFile=" << (dir_ / "slurmd.log").string() << "\n"
                            << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
                            << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
                            << "JobCompType=jobcomp/none\nSelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
                            << "MpiDefault=none\nSwitchType=switch/none\nReturnToService=2\nMailProg=/bin/true\n"
                            // Clients give up on a controller that does not answer after about twice this: well
                            // within the outage the tests make (with the default 10 s, about 18 s).
                            << "MessageTimeout=5\n"
                            << nodeLine << " NodeAddr=127.0.0.1 State=UNKNOWN\n"
                            << "PartitionName=farm Nodes=ALL Default=YES MaxTime=INFINITE State=UP\n";
        setenv("SLURM_CONF", conf.c_str(), 1);  // for sbatch, squeue and the rest, here and in the script
        launch("slurmctld", {"slurmctld", "-D", "-f", conf.string()});
        launch("slurmd", {"slurmd", "-D", "-f", conf.string()});
        const bool idle = waitFor(
            [] { return tools::runChild({"sinfo", "-h", "-o", "%t"}, "").output.rfind("idle", 0) == 0; }, 30s);
        if (!idle) return refuse(why, "the node did not become idle within 30 s: " + logs());
        return true;
    }

    // Stops the controller for `down`, then starts it again on its saved state; the node and its jobs go on.
    void interruptController(std::chrono::seconds down) {
        tools::RunningChild& controller = daemons_[1];
        kill(controller.pid, SIGTERM);
        if (!tools::waitForChildStatus(controller, 15s)) {
            kill(controller.pid, SIGKILL);
            tools::waitForChildStatus(controller, 5s);
        }
        std::this_thread::sleep_for(down);
        tools::ChildSettings settings;
        settings.outputFile = (dir_ / "slurmctld.out").string();
        settings.errorFile = (dir_ / "slurmctld.again.err").string();
        settings.ownProcessGroup = true;
        int errorNumber = 0;
        tools::startChild({"slurmctld", "-D", "-f", (dir_ / "slurm.conf").string()}, settings, controller, errorNumber);
    }

    // The daemons' own words, for a message.
    std::string logs() const {
        std::string text;
        for (const char* name : {"munged.err", "slurmctld.err", "slurmd.err", "slurmctld.log", "slurmd.log"}) {
            const std::string log = readFile(dir_ / name);
            text += std::string("\n--- ") + name + "\n" + log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
        }
        return text;
    }

private:
    static bool refuse(std::string& why, const std::string& reason) {
        why = reason;
        return false;
    }

    template <typename Ready>
    static bool waitFor(Ready ready, std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!ready()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(200ms);
        }
        return true;
    }

    static int unusedPort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }

    void launch(const std::string& name, const std::vector<std::string>& argv) {
        tools::ChildSettings settings;
        settings.outputFile = (dir_ / (name + ".out")).string();
        settings.errorFile = (dir_ / (name + ".err")).string();
        settings.ownProcessGroup = true;  // a Ctrl-C at the terminal is ours to pass on
        tools::RunningChild daemon;
        int errorNumber = 0;
        if (tools::startChild(argv, settings, daemon, errorNumber)) daemons_.push_back(daemon);
    }

    void stop() {
        if (daemons_.size() == 3) tools::runChild({"scancel", "--partition=farm"}, "");  // jobs left by a failure
        for (auto daemon = daemons_.rbegin(); daemon != daemons_.rend(); ++daemon) {
            kill(daemon->pid, SIGTERM);
            if (!tools::waitForChildStatus(*daemon, 15s)) {
                kill(daemon->pid, SIGKILL);
                tools::waitForChildStatus(*daemon, 5s);
            }
        }
        daemons_.clear();
        unsetenv("SLURM_CONF");
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    fs::path dir_;
    std::vector<tools::RunningChild> daemons_;
};

// The farm's output, once it has printed `text` or ended.
bool waitForFarmOutput(const fs::path& logs, const std::string& text, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (readFile(logs / "farm.out").find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

TEST(CaptureFarm, ASlurmJobArrayAndItsAssemblyJobOnAPrivateCluster) {
    ORVANTH_REQUIRE_GL();
    PrivateSlurm slurm;
    std::string why;
    if (!slurm.start(why)) GTEST_SKIP() << "no private Slurm cluster here: " << why;

    // A folder whose path holds Slurm's pattern sign, braces and a space.
    const fs::path dir = scratchFolder("farm_slurm");
    const fs::path out = dir / "shared {} 100%a";
    RunResult run = runFarm(shortSpan({"--shards", "4", "--out", out.string(), "--wait"}));
    ASSERT_EQ(run.status, 0) << run.output << run.error << slurm.logs();
    EXPECT_NE(run.output.find("job array"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("squeue -j"), std::string::npos) << run.output;
    EXPECT_EQ(framesIn(out / "frames").size(), 20u);
    EXPECT_EQ(segmentsIn(out), kShortSpanSegments);
    // Each run's logs carry its job's number, so a rerun keeps the logs of the run before.
    const std::vector<std::string> logs = filesIn(out / "logs");
    ASSERT_EQ(logs.size(), 5u);
    const std::regex names(R"(assemble\.job\d+\.log|shard-[0-3]\.job\d+\.log)");
    for (const std::string& name : logs) EXPECT_TRUE(std::regex_match(name, names)) << name;
    expectTheVideoOfTheShortSpan(out / "orvanth.mp4");

    const fs::path failing = dir / "failing";
    blockFrame(failing, "frame_000106.png");  // in segment 3, shard 3 of 4's
    run = runFarm(shortSpan({"--shards", "4", "--out", failing.string(), "--wait"}));
    EXPECT_EQ(run.status, 1) << run.output << run.error;
    EXPECT_NE(run.error.find("shards not done: 3 (FAILED)"), std::string::npos) << run.error;
    EXPECT_FALSE(fs::exists(failing / "orvanth.mp4"));

    // The controller goes away while the farm waits, and comes back: the wait goes on, saying so once.
    const fs::path outage = dir / "outage";
    std::vector<std::string> argv{"bash", (sourceDir() / "scripts" / "farm" / "capture-farm.sh").string()};
    for (const std::string& arg : shortSpan({"--shards", "2", "--out", outage.string(), "--wait"})) argv.push_back(arg);
    tools::ChildSettings settings;
    settings.outputFile = (dir / "farm.out").string();
    settings.errorFile = (dir / "farm.err").string();
    settings.ownProcessGroup = true;
    tools::RunningChild farm;
    int errorNumber = 0;
    ASSERT_TRUE(tools::startChild(argv, settings, farm, errorNumber));
    ASSERT_TRUE(waitForFarmOutput(dir, "the video will be", 60s)) << readFile(dir / "farm.err");
    slurm.interruptController(20s);
    const std::optional<int> status = tools::waitForChildStatus(farm, 150s);
    if (!status) {
        kill(-farm.pid, SIGKILL);
        tools::waitForChildStatus(farm, 10s);
    }
    ASSERT_TRUE(status.has_value()) << "the farm did not end";
    const std::string said = readFile(dir / "farm.err");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << said << slurm.logs();
    EXPECT_NE(said.find("does not answer"), std::string::npos) << said;
    EXPECT_EQ(said.find("does not answer"), said.rfind("does not answer")) << said;
    expectTheVideoOfTheShortSpan(outage / "orvanth.mp4");
}

}  // namespace
}  // namespace orvanth::test
