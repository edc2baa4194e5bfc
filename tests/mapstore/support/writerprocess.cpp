/*
 * Builds map objects whose metric, semantics and graphics are all derived from an integer id, and
 * writes them through TMap: appending, updating, or rewriting directly in the sheet list. Checks
 * then regenerate the expected records from the id kept for each number and compare bytes,
 * descriptors and the back-linked object chain. Acknowledgements from writers build that id table,
 * and groups get the same regenerate-and-compare treatment. Folder snapshots let a test restart
 * from a saved state, and forked children either stream Ack records over a pipe or answer Orders
 * one at a time.
 */
#include "support/writerprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace objtest;

namespace writertest {

namespace {

// Byte images of an object's three records; draw stays empty for point and title objects.
struct Records {
  Bytes metric, semn, draw;
};

// The records of object `id`: its id in the metric's first point, the
// semantics value and the graphics.
Records ObjectRecords(int id, int local) {
  // Only id % 100000 reaches the metric: id 123456 gives x = 23556, the same as id 23456.
  const double x = 100 + id % 100000;
  Records r;
  if (local == LOCAL_POINT) {
    r.metric = Metric(METRIC_I32, {{{x, 400}}});
  } else {
    const Points box = {{x, 300}, {x + 100, 300}, {x + 100, 500}, {x, 500}, {x, 300}};
    // Title and mixed objects also carry the text "T" followed by the id.
    r.metric = local == LOCAL_TITLE || local == LOCAL_MIXED
                   ? Metric(METRIC_I32, {box}, {"T" + std::to_string(id)})
                   : Metric(METRIC_I32, {box});
  }
  // Code and value both follow the id: id 2345 gives code 4 + 345 = 349 with value 2345.
  r.semn = Semantics(uint16_t(4 + id % 1000), id);
  if (local != LOCAL_POINT && local != LOCAL_TITLE) {
    // One graphics element of kind 128, whose first bytes are the id and the rest zero.
    Bytes line(8, 0);
    std::memcpy(line.data(), &id, sizeof(id));
    r.draw = Draw({{128, line}});
  }
  return r;
}

// Only expect.size() bytes are compared, so an empty expectation passes for any non-null address.
bool SameBytes(const void* stored, const Bytes& expect) {
  return stored != nullptr && std::memcmp(stored, expect.data(), expect.size()) == 0;
}

}  // namespace

// Six kinds, codes 5550 to 5555, one per object local.
std::vector<std::pair<uint32_t, int>> Kinds() {
  return {{5550, LOCAL_LINE},  {5551, LOCAL_POLYGON}, {5552, LOCAL_POINT},
          {5553, LOCAL_TITLE}, {5554, LOCAL_VECTOR},  {5555, LOCAL_MIXED}};
}

bool CreateTestMap(const std::string& folder) {
  return WriteClassifier(folder + "map.rsc", Kinds()) &&
         CreateMapFile(folder + "map.map", folder + "map.rsc");
}

bool AddTestSheets(const std::string& folder, int count) {
  TMap map;
  if (!map.OpenData((folder + "map.map").c_str(), 0)) return false;
  bool ok = true;
  // Numbering starts after the sheets already there, so a map with one sheet and count 3 gains S2
  // at X 6010000 and S3 at X 6020000; the first refusal stops the loop.
  for (int n = map.Count() + 1; ok && n <= count; ++n) {
    const std::string name = "S" + std::to_string(n);
    LISTREGISTER r = SquareSheet(name.c_str(), 6000000 + 10000.0 * (n - 1), 7400000);
    ok = map.CreateList(&r, 1) == 1;
  }
  map.CloseData();
  return ok;
}

int AppendObject(TMap& map, int id, int local, DWORD* key) {
  Records r = ObjectRecords(id, local);
  FVSPR d = Desc(local, uint16_t(16 + local));
  const int n = map.AppendObject(&d, As<LONGMETRIC>(r.metric), As<SEMANTIC>(r.semn),
                                 r.draw.empty() ? nullptr : As<IMGDRAW>(r.draw));
  // The key is read from d after AppendObject, which fills it in.
  if (key != nullptr) *key = d.Key;
  return n;
}

int UpdateObject(TMap& map, int n, int id) {
  const FVSPR* stored = map.List.ObjectDesc(n);
  if (stored == nullptr) return 0;
  // The stored descriptor is reused so the records are regenerated for the object's own local and
  // it keeps its key.
  FVSPR d = *stored;
  Records r = ObjectRecords(id, FvsprLocal(&d));
  return map.UpdateObject(n, &d, As<LONGMETRIC>(r.metric), As<SEMANTIC>(r.semn),
                          r.draw.empty() ? nullptr : As<IMGDRAW>(r.draw));
}

int RewriteUntold(TMap& map, int n, int id) {
  const FVSPR* stored = map.List.ObjectDesc(n);
  if (stored == nullptr) return 0;
  FVSPR d = *stored;
  Records r = ObjectRecords(id, FvsprLocal(&d));
  LONGMETRIC* metric = As<LONGMETRIC>(r.metric);
  SEMANTIC* semn = As<SEMANTIC>(r.semn);
  IMGDRAW* draw = r.draw.empty() ? nullptr : As<IMGDRAW>(r.draw);
  // Goes to the sheet list rather than TMap: LocateUpdate must place the object at the same number
  // before RewriteObject writes it; the sheet change it reports is discarded.
  if (map.List.LocateUpdate(n, &d, metric, semn, draw) != n) return 0;
  SHEETCHANGE change;
  return map.List.RewriteObject(n, &d, metric, semn, draw, &change);
}

int DeleteObject(TMap& map, int n) { return map.DeleteObject(n); }

std::string CheckObject(TMapList& list, int n, int id) {
  const std::string object = "object " + std::to_string(n) + " (id " + std::to_string(id) + ")";
  const FVSPR* stored = list.ObjectDesc(n);
  if (stored == nullptr) return object + ": no descriptor";
  const FVSPR d = *stored;
  const Records r = ObjectRecords(id, FvsprLocal(&d));
  // The first difference found is reported; graphics are compared only for kinds that have them.
  if (!SameBytes(list.DataAddr(d.DataOffset), r.metric)) return object + ": metric differs";
  if (!SameBytes(list.SemnAddr(d.SemnOffset), r.semn)) return object + ": semantics differ";
  if (!r.draw.empty() && !SameBytes(list.DrawAddr(d.DrawOffset), r.draw))
    return object + ": graphics differ";
  return "";
}

std::string CheckChain(TMapList& list, std::vector<int>* order) {
  std::set<int> met;
  int back = 0;
  // Each head's Back must be the number of the head before it, 0 for the first.
  for (FVSPR* d = list.FirstHead(); d != nullptr; d = list.NextHead()) {
    const int n = list.CurrentObject;
    if (d->Back != DWORD(back))
      return "object " + std::to_string(n) + " links back to " + std::to_string(d->Back) +
             " after " + std::to_string(back);
    // A repeat, or more entries than the sheet counts, ends the walk so a looping chain cannot run
    // forever.
    if (!met.insert(n).second || int(met.size()) > list.Count())
      return "the chain meets object " + std::to_string(n) + " again";
    if (order != nullptr) order->push_back(n);
    back = n;
  }
  // The chain must also reach every object the sheet counts.
  if (int(met.size()) != list.Count())
    return "the chain holds " + std::to_string(met.size()) + " of " +
           std::to_string(list.Count()) + " objects";
  return "";
}

std::string Acknowledge(HeldObjects& held, const Ack& ack) {
  const std::string what = "number " + std::to_string(ack.number);
  // An append must bring a new number; a second append of the same number is an error.
  if (ack.what == ACK_APPEND)
    return held.emplace(ack.number, HeldObject{ack.id, false}).second ? "" : what + " given twice";
  const auto object = held.find(ack.number);
  if (object == held.end()) return what + " written but never appended";
  // An update changes the id expected for the number; every other kind of ack marks it deleted.
  if (ack.what == ACK_UPDATE)
    object->second.id = ack.id;
  else
    object->second.deleted = true;
  return "";
}

std::string CheckHeld(TMapList& list, const HeldObjects& held) {
  // Deleted objects still count, so the held table covers every number the sheet has.
  if (list.Count() != int(held.size()))
    return "the sheet counts " + std::to_string(list.Count()) + " of " +
           std::to_string(held.size()) + " objects";
  for (const auto& [n, object] : held) {
    std::string differs = CheckObject(list, n, object.id);
    if (!differs.empty()) return differs;
    if (FvsprIsDeleted(list.ObjectDesc(n)) != object.deleted)
      return "object " + std::to_string(n) + (object.deleted ? " not" : "") + " deleted";
  }
  return CheckChain(list);
}

namespace {

// The members of group `id`: a wide group's outgrow any slot a narrow
// group's record was given.
int GroupMembers(int id) { return id >= kWideGroup ? 40 : id % 5 + 1; }

// Group n (0: a new group) with the members of group `id`, written through
// the map: its number, 0 when refused.
int WriteGroupOf(TMap& map, int n, int id) {
  TObjectGroup group;
  if (!group.Create(n, id)) return 0;
  // Member i of group id gets key id * 1000 + i: group 3's second member has key 3002.
  for (int i = 1; i <= GroupMembers(id); ++i)
    group.AppendObject(1, NUMBERKEY{DWORD(i), KEY{DWORD(id) * 1000 + DWORD(i)}});
  return group.WriteGroup(&map);
}

}  // namespace

int AppendGroup(TMap& map, int id) { return WriteGroupOf(map, 0, id); }

// A number of 0 or less is refused, so a rewrite never creates a new group.
int RewriteGroup(TMap& map, int n, int id) { return n > 0 ? WriteGroupOf(map, n, id) : 0; }

std::string CheckGroup(TMap& map, int n, int id) {
  const std::string what = "group " + std::to_string(n) + " (id " + std::to_string(id) + ")";
  TObjectGroup group;
  if (group.ReadGroup(&map, n) <= 0) return what + ": unreadable";
  const int members = GroupMembers(id);
  if (group.Total() != members) return what + ": " + std::to_string(group.Total()) + " members";
  for (int i = 1; i <= members; ++i)
    if (group.ObjectKeyNumber(1, i).Key != DWORD(id) * 1000 + DWORD(i))
      return what + ": keys differ";
  return "";
}

std::string CheckGroups(TMap& map, int count) {
  for (int n = 1; n <= count; ++n) {
    // Group n must hold the members of id n, which holds when groups 1 to count were appended with
    // ids in that order.
    std::string differs = CheckGroup(map, n, n);
    if (!differs.empty()) return differs;
  }
  return "";
}

namespace fs = std::filesystem;

FolderFiles Snapshot(const std::string& folder) {
  FolderFiles files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // Keys are paths relative to the folder, so Restore can rebuild subfolders.
    files[fs::relative(e.path(), folder).string()] = s.str();
  }
  return files;
}

void Restore(const std::string& folder, const FolderFiles& files) {
  // Everything in the folder is removed first, so files made after the snapshot do not survive.
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  for (const auto& [name, bytes] : files) {
    const fs::path p = fs::path(folder) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
}

Child StartChild(const std::function<int(int acks)>& body) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  child.pid = fork();
  // The child's exit code is body's return; _exit skips the parent's exit handlers and buffered
  // output copied by fork.
  if (child.pid == 0) {
    close(fds[0]);
    _exit(body(fds[1]));
  }
  // With the parent's write end closed, reads see end of file once the child exits.
  close(fds[1]);
  // On a failed pipe or fork, the child is returned without a pipe.
  if (child.pid < 0) {
    close(fds[0]);
    return child;
  }
  child.acks = fds[0];
  return child;
}

bool SendAck(int fd, const Ack& ack) {
  return write(fd, &ack, sizeof(ack)) == ssize_t(sizeof(ack));
}

std::vector<Ack> ReadAcks(int fd, int count) {
  std::vector<Ack> acks;
  Ack ack;
  size_t have = 0;
  // A negative count reads until end of file; partial reads are joined in have, and a trailing
  // partial record is dropped.
  while (count < 0 || int(acks.size()) < count) {
    const ssize_t got = read(fd, reinterpret_cast<char*>(&ack) + have, sizeof(ack) - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += size_t(got);
    if (have == sizeof(ack)) {
      acks.push_back(ack);
      have = 0;
    }
  }
  return acks;
}

int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A waitpid failure other than EINTR, like an end that is neither exit nor signal, yields
    // -1000.
    if (errno != EINTR) return -1000;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A signal death gives the negated signal number: SIGKILL yields -9.
  return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

Stepper StartStepper(const std::function<int32_t(const Order&)>& step) {
  Stepper child;
  int orders[2], answers[2];
  if (pipe(orders) != 0) return child;
  if (pipe(answers) != 0) {
    close(orders[0]);
    close(orders[1]);
    return child;
  }
  child.pid = fork();
  if (child.pid == 0) {
    close(orders[1]);
    close(answers[0]);
    Order order;
    // The child answers each order with step's result until it reads an order whose what is 0 or
    // the pipe ends; a failed answer write exits with 2.
    while (read(orders[0], &order, sizeof(order)) == ssize_t(sizeof(order)) && order.what != 0) {
      const int32_t answer = step(order);
      if (write(answers[1], &answer, sizeof(answer)) != ssize_t(sizeof(answer))) _exit(2);
    }
    _exit(0);
  }
  close(orders[0]);
  close(answers[1]);
  if (child.pid < 0) {
    close(orders[1]);
    close(answers[0]);
    return child;
  }
  child.orders = orders[1];
  child.answers = answers[0];
  return child;
}

int32_t Step(const Stepper& child, Order order) {
  int32_t answer;
  if (write(child.orders, &order, sizeof(order)) != ssize_t(sizeof(order))) return INT32_MIN;
  // INT32_MIN marks a failed exchange, so step results must avoid that value.
  return read(child.answers, &answer, sizeof(answer)) == ssize_t(sizeof(answer)) ? answer
                                                                                   : INT32_MIN;
}

int StopStepper(Stepper& child) {
  if (child.pid < 0) return -1000;
  // Said, not only by the end of the pipe: a child started later holds a
  // copy of its write end.
  const Order stop = {0, 0};
  // A child killed already leaves no reader on its pipe: the write then
  // fails, where SIGPIPE would end this process, which takes the signal
  // here instead.
  sigset_t pipe, before;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &before);
  const bool said = write(child.orders, &stop, sizeof(stop)) == ssize_t(sizeof(stop));
  if (!said) {
    const timespec none = {0, 0};
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // A child that could not be told to stop is killed, so WaitChild below cannot hang.
  if (!said) kill(child.pid, SIGKILL);
  close(child.orders);
  close(child.answers);
  // The closed descriptors are cleared so they are not used again.
  child.orders = child.answers = -1;
  const int code = WaitChild(child.pid);
  child.pid = -1;
  return code;
}

// Each flag picks one part of the name: (true, false, true) gives "EditReaderWriterElsewhere".
std::string ModePairName(const std::tuple<bool, bool, bool>& modes) {
  return std::string(std::get<0>(modes) ? "EditReader" : "Reader") +
         (std::get<1>(modes) ? "EditWriter" : "Writer") +
         (std::get<2>(modes) ? "Elsewhere" : "Here");
}

}  // namespace writertest
