#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <sched.h>

#include "platform/graphics/worker_pool.h"

namespace {

// What one task saw of the thread it ran on.
struct TTaskPlace {
  bool caller = false;
  int processor = -1;
  cpu_set_t allowed{};
};

// Runs one task per thread of the pool (the caller's and every helper's at once: each task waits
// until all have started) and returns where each ran.
std::vector<TTaskPlace> PlacesOfOneJob(TWorkerPool& Pool) {
  const int count = Pool.Helpers() + 1;
  std::vector<TTaskPlace> places(static_cast<std::size_t>(count));
  std::mutex lock;
  std::condition_variable arrived;
  int started = 0;
  const std::thread::id caller = std::this_thread::get_id();
  const std::function<void(int)> task = [&](int i) {
    TTaskPlace& place = places[static_cast<std::size_t>(i)];
    place.caller = std::this_thread::get_id() == caller;
    CPU_ZERO(&place.allowed);
    sched_getaffinity(0, sizeof place.allowed, &place.allowed);
    place.processor = sched_getcpu();
    std::unique_lock guard(lock);
    ++started;
    arrived.notify_all();
    arrived.wait(guard, [&] { return started == count; });
  };
  TWorkerJob job;
  job.task = &task;
  job.count = count;
  EXPECT_TRUE(Pool.Run(job));
  return places;
}

cpu_set_t CallerAllowed() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  return allowed;
}

int CallerProcessors() {
  const cpu_set_t allowed = CallerAllowed();
  return CPU_COUNT(&allowed);
}

bool Within(const cpu_set_t& Inner, const cpu_set_t& Outer) {
  cpu_set_t both;
  CPU_AND(&both, &Inner, &Outer);
  return CPU_EQUAL(&both, &Inner);
}

// The processors the pool's helper threads may run on now (by their thread name).
std::vector<std::string> HelperAllowedLists(const std::string& Name) {
  std::vector<std::string> lists;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != Name) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Cpus_allowed_list:", 0) == 0) lists.push_back(line);
  }
  return lists;
}

std::string OwnAllowedList() {
  std::ifstream status("/proc/thread-self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Cpus_allowed_list:", 0) == 0) return line;
  return {};
}

// Confines the calling thread to the first Count processors it may run on, for the scope.
class TConfined {
public:
  explicit TConfined(int Count) : before_(CallerAllowed()) {
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < Count; ++c)
      if (CPU_ISSET(c, &before_)) {
        CPU_SET(c, &fewer);
        ++taken;
      }
    sched_setaffinity(0, sizeof fewer, &fewer);
  }
  ~TConfined() { sched_setaffinity(0, sizeof before_, &before_); }

private:
  cpu_set_t before_;
};

}  // namespace

// A spreading pool gives each helper a processor of its own for the job, within those the caller
// may use, and leaves the helpers free again afterwards.
TEST(WorkerPool, SpreadsHelpersOverProcessorsOfTheirOwn) {
  const int processors = CallerProcessors();
  if (processors < 3) GTEST_SKIP() << "needs 3 processors";
  TWorkerPool pool(processors - 1, "TSpreadTest", true);
  const std::vector<TTaskPlace> places = PlacesOfOneJob(pool);
  const cpu_set_t allowed = CallerAllowed();
  std::set<int> bound;
  for (const TTaskPlace& place : places) {
    if (place.caller) continue;
    ASSERT_EQ(CPU_COUNT(&place.allowed), 1);
    EXPECT_TRUE(Within(place.allowed, allowed));
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &place.allowed)) {
        EXPECT_EQ(place.processor, c);
        bound.insert(c);
      }
  }
  EXPECT_EQ(static_cast<int>(bound.size()), processors - 1);
  const std::vector<std::string> after = HelperAllowedLists("TSpreadTest");
  ASSERT_EQ(static_cast<int>(after.size()), processors - 1);
  for (const std::string& list : after) EXPECT_EQ(list, OwnAllowedList());
}

// A caller confined to a few processors: the helpers stay within them (one processor each while
// there are any besides the caller's, all of them beyond that), and with one processor nothing is
// bound. The job runs whole either way.
TEST(WorkerPool, SpreadStaysWithinTheCallersProcessors) {
  if (CallerProcessors() < 3) GTEST_SKIP() << "needs 3 processors";
  for (const int confinedTo : {1, 2, 3}) {
    SCOPED_TRACE(confinedTo);
    TWorkerPool pool(3, "TSpreadFew", true);
    TConfined confined(confinedTo);
    const cpu_set_t allowed = CallerAllowed();
    const std::vector<TTaskPlace> places = PlacesOfOneJob(pool);
    int alone = 0;
    for (const TTaskPlace& place : places) {
      if (place.caller) continue;
      if (confinedTo == 1) {
        EXPECT_GT(CPU_COUNT(&place.allowed), 1);  // not bound at all
        continue;
      }
      EXPECT_TRUE(Within(place.allowed, allowed));
      alone += CPU_COUNT(&place.allowed) == 1;
    }
    if (confinedTo > 1) {
      EXPECT_EQ(alone, confinedTo - 1);
    }
  }
}

// Helpers of a pool made on a confined thread go back to its processors after a job, not to all.
TEST(WorkerPool, SpreadHelpersReturnToTheProcessorsTheyStartedWith) {
  if (CallerProcessors() < 3) GTEST_SKIP() << "needs 3 processors";
  TConfined confined(2);
  TWorkerPool pool(2, "TSpreadHome", true);
  PlacesOfOneJob(pool);
  const std::vector<std::string> after = HelperAllowedLists("TSpreadHome");
  ASSERT_EQ(after.size(), 2u);
  for (const std::string& list : after) EXPECT_EQ(list, OwnAllowedList());
}

// A pool that does not spread leaves its helpers where the system puts them.
TEST(WorkerPool, PlainPoolBindsNothing) {
  const int processors = CallerProcessors();
  if (processors < 2) GTEST_SKIP() << "needs 2 processors";
  TWorkerPool pool(2, "TPlainTest");
  for (const TTaskPlace& place : PlacesOfOneJob(pool)) EXPECT_EQ(CPU_COUNT(&place.allowed), processors);
}

// The processor times read from /proc/stat: each "cpuN" line by its number, idle and I/O wait as
// not busy; the summed "cpu" line and other lines left out.
TEST(BusyProcessors, ParsesTheProcessorLines) {
  std::vector<TBusyProcessors::TTimes> times;
  ASSERT_TRUE(TBusyProcessors::Parse("cpu  9 9 9 9 9 9 9 9 0 0\n"
                                     "cpu0 10 1 5 100 4 1 1 0 0 0\n"
                                     "cpu2 200 0 0 50 0 0 0 0\n"
                                     "intr 12345\n",
                                     times));
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].busy, 18u);
  EXPECT_EQ(times[0].total, 122u);
  EXPECT_EQ(times[1].total, 0u);  // not listed
  EXPECT_EQ(times[2].busy, 200u);
  EXPECT_EQ(times[2].total, 250u);
  EXPECT_FALSE(TBusyProcessors::Parse("intr 1\nctxt 2\n", times));
}

// A processor is judged by the time that went by since the last look once there is enough of it:
// busy when more than half of it was busy; with too little time since, the verdict stays.
TEST(BusyProcessors, JudgesEachProcessorByTheTimeSinceTheLastLook) {
  using T = TBusyProcessors::TTimes;
  const std::uint64_t enough = TBusyProcessors::MinTicks;
  struct Case {
    const char* what;
    T next;  // after a first look at {0, 0} and a busy second one at {enough, enough}
    bool busy;
  };
  for (const Case& c : {Case{"busy again", T{2 * enough, 2 * enough}, true},
                        Case{"idle since", T{enough, 2 * enough}, false},
                        Case{"busy just half of the time", T{enough + enough / 2, 2 * enough}, false},
                        Case{"too little time: the verdict stays", T{enough, enough + 1}, true},
                        Case{"counters started again", T{1, 2}, false}}) {
    SCOPED_TRACE(c.what);
    TBusyProcessors busy;
    busy.Update({T{0, 0}});
    EXPECT_FALSE(busy.Busy(0));  // one look tells nothing
    busy.Update({T{enough, enough}});
    EXPECT_TRUE(busy.Busy(0));
    busy.Update({c.next});
    EXPECT_EQ(busy.Busy(0), c.busy);
  }
  TBusyProcessors busy;
  busy.Update({T{0, 0}, T{0, 0}});
  busy.Update({T{0, enough}, T{enough, enough}});
  EXPECT_FALSE(busy.Busy(0));
  EXPECT_TRUE(busy.Busy(1));
  busy.Update({T{1, enough + 1}, T{enough + 1, enough + 1}});  // a job right after: the same verdict
  EXPECT_TRUE(busy.Busy(1));
  EXPECT_FALSE(busy.Busy(5));  // a processor never seen
  EXPECT_FALSE(busy.Busy(-1));
}
