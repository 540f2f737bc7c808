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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/capture_e2e_support.h"
#include "tests/support/gl_context.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs capture-farm.sh with `args`, at most `bound`: past it the script and everything it started are killed.
RunResult runFarm(const std::vector<std::string>& args, const fs::path& logs, std::chrono::seconds bound = 150s) {
    std::vector<std::string> argv{"bash", (sourceDir() / "scripts" / "farm" / "capture-farm.sh").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    fs::create_directories(logs);
    tools::ChildSettings settings;
    settings.outputFile = (logs / "farm.out").string();
    settings.errorFile = (logs / "farm.err").string();
    settings.ownProcessGroup = true;
    tools::RunningChild child;
    int errorNumber = 0;
    RunResult result;
    if (!tools::startChild(argv, settings, child, errorNumber)) {
        ADD_FAILURE() << "cannot start bash";
        return result;
    }
    const std::optional<int> status = tools::waitForChildStatus(child, bound);
    if (!status) {
        kill(-child.pid, SIGKILL);
        tools::waitForChild(child);
        ADD_FAILURE() << "capture-farm.sh did not end within " << bound.count() << " s";
    } else {
        result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    }
    result.output = readFile(logs / "farm.out");
    result.error = readFile(logs / "farm.err");
    return result;
}

// The span every farm test renders: 9 to 11 s at 10 fps, 20 frames, tiny.
std::vector<std::string> shortSpan(std::vector<std::string> args) {
    args.insert(args.end(), {"--from", "9", "--to", "11", "--fps", "10", "--size", "64x36", "--tools",
                             runDir().string()});
    return args;
}

void expectTheVideoOfTheShortSpan(const fs::path& video) {
    const std::vector<Stream> streams = streamsOf(video);
    ASSERT_EQ(streams.size(), 2u) << video;
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].width, kWidth);
    EXPECT_EQ(streams[0].frames, 20);
    EXPECT_EQ(streams[1].type, "audio");
    EXPECT_NEAR(audioSeconds(video), 2.0, 0.05);
}

bool isOneLine(const std::string& text) {
    return text.rfind("capture-farm: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

TEST(CaptureFarm, ABadCommandOrAnIncompleteToolsFolderGetsOneLine) {
    const fs::path dir = scratchFolder("farm_refusals");
    const fs::path empty = dir / "empty tools";
    const fs::path partial = dir / "partial";
    fs::create_directories(empty);
    fs::create_directories(partial);
    fs::create_symlink(runDir() / "orvanth-capture", partial / "orvanth-capture");
    fs::create_symlink(runDir() / "Texture_ShoutOut_Orvanth demo.png", partial / "Texture_ShoutOut_Orvanth demo.png");
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {{"--out", out}, "give --shards N"},
        {{"--shards", "0", "--out", out}, "--shards wants a whole number"},
        {{"--shards", "2", "--out", out, "--from", "1;rm"}, "--from wants a time in seconds, not '1;rm'"},
        {{"--shards", "2", "--out", out, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--shards", "2", "--out"}, "--out needs a value"},
        {{"--shards", "2", "--out", out, "--tools", (dir / "none").string()}, "is not there: build first"},
        {{"--shards", "2", "--out", out, "--tools", empty.string()}, "has no readable orvanth-capture"},
        {{"--shards", "2", "--out", out, "--tools", partial.string()}, "has no readable soundtrack.wav"},
        {{"--shards", "2", "--out", out, "--tools", runDir().string(), "--video", "x.avi"}, "wants a .mp4 or .mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const RunResult run = runFarm(c.args, dir / "logs", 30s);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error)) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing is made for a refused command";
}

TEST(CaptureFarm, TheEstimateForNMachinesComesFromTheBench) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("farm_estimate");
    const RunResult run = runFarm(shortSpan({"--shards", "4", "--bench", "2"}), dir);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.output.find("capture of 9 to 11 s at 10 fps (20 frames)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("on 4 machines like this one (5 frames each)"), std::string::npos) << run.output;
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
        runFarm(shortSpan({"--parallel", ":", "--shards", "3", "--out", out.string(), "--video", video.string()}), dir);
    ASSERT_EQ(run.status, 0) << run.output << run.error;
    EXPECT_EQ(filesIn(out / "frames").size(), 20u);
    expectTheVideoOfTheShortSpan(video);

    const fs::path failing = dir / "failing";
    blockFrame(failing, "frame_000091.png");  // shard 1 of 3
    run = runFarm(shortSpan({"--parallel", ":", "--shards", "3", "--out", failing.string()}), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find("capture-farm: shards 1 failed"), std::string::npos) << run.error;
    EXPECT_FALSE(fs::exists(failing / "orvanth.mp4"));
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

TEST(CaptureFarm, ASlurmJobArrayAndItsAssemblyJobOnAPrivateCluster) {
    ORVANTH_REQUIRE_GL();
    PrivateSlurm slurm;
    std::string why;
    if (!slurm.start(why)) GTEST_SKIP() << "no private Slurm cluster here: " << why;

    const fs::path dir = scratchFolder("farm_slurm");
    const fs::path out = dir / "shared folder";
    RunResult run = runFarm(shortSpan({"--shards", "4", "--out", out.string(), "--wait"}), dir);
    ASSERT_EQ(run.status, 0) << run.output << run.error << slurm.logs();
    EXPECT_NE(run.output.find("job array"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("squeue -j"), std::string::npos) << run.output;
    EXPECT_EQ(filesIn(out / "frames").size(), 20u);
    EXPECT_EQ(filesIn(out / "logs"), (std::vector<std::string>{"assemble.log", "shard-0.log", "shard-1.log",
                                                                "shard-2.log", "shard-3.log"}));
    expectTheVideoOfTheShortSpan(out / "orvanth.mp4");

    const fs::path failing = dir / "failing";
    blockFrame(failing, "frame_000091.png");  // shard 3 of 4
    run = runFarm(shortSpan({"--shards", "4", "--out", failing.string(), "--wait"}), dir);
    EXPECT_EQ(run.status, 1) << run.output << run.error;
    EXPECT_NE(run.error.find("shards not done: 3 (FAILED)"), std::string::npos) << run.error;
    EXPECT_FALSE(fs::exists(failing / "orvanth.mp4"));
}

}  // namespace
}  // namespace orvanth::test
