// Debugger output and message boxes, recorded for tests; the message-box answer is set by the host.
#include "win/messages.h"

#include "hostsdk_control.h"

#include <deque>
#include <mutex>

namespace {

// Process-wide record of debug output and message boxes, plus the answers boxes get; every access
// holds `lock`.
struct Messages {
  std::mutex lock;
  std::vector<std::string> debugOutput;
  std::vector<HostControl::MessageBoxCall> boxes;
  // The answer used once the queue is empty; IDOK until the host sets another.
  int answer = IDOK;
  std::deque<int> queued;  // answers for the next boxes, in order, before `answer`
};

Messages& messages() {
  static Messages instance;
  return instance;
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  // A null text is recorded as an empty string, so each call leaves exactly one record.
  all.debugOutput.emplace_back(text ? text : "");
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  all.boxes.push_back({text ? text : "", caption ? caption : "", type});
  // Every box is recorded before it is answered. Queued answers are used one per box: a queue of
  // {IDYES, IDNO} answers IDYES, then IDNO, then `answer`.
  if (all.queued.empty())
    return all.answer;
  const int next = all.queued.front();
  all.queued.pop_front();
  return next;
}

namespace HostControl {

void SetMessageBoxAnswer(int answer) {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  all.answer = answer;
}

void QueueMessageBoxAnswers(std::initializer_list<int> answers) {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  all.queued.insert(all.queued.end(), answers.begin(), answers.end());
}

std::vector<MessageBoxCall> MessageBoxCalls() {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  // Returns a copy, so the caller reads it without holding the lock.
  return all.boxes;
}

std::vector<std::string> DebugOutput() {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  return all.debugOutput;
}

// Clears the records and the queued answers but not `answer`, so a test that changes the answer
// must set it back itself.
void ClearMessages() {
  Messages& all = messages();
  std::lock_guard<std::mutex> guard(all.lock);
  all.debugOutput.clear();
  all.boxes.clear();
  all.queued.clear();
}

}  // namespace HostControl
