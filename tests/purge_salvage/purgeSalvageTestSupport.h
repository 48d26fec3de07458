#pragma once

#include "BCP.h"
#include "deletedFilesNetwork.h"
#include "krnPurgeSalvageEngine.h"
#include "krnPurgeSalvageThread.h"
#include "qStringPrinter.h"
#include "simnetFixture.h"

#include <QString>

class QMessageBox;

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pstest {

struct Message {
    Message(int type_ = 0, std::string text_ = {}) : type(type_), text(std::move(text_)) {}
    int type = 0;
    std::string text;
    bool carriesException = false;
    int exceptionCode = 0;
    std::string exceptionDescription;
    bool operator==(const Message& other) const { return type == other.type && text == other.text; }
};

inline void PrintTo(const Message& message, std::ostream* out) {
    *out << message.type << " \"" << message.text << "\"";
}

// What the test answers to a question of the worker: the answer code and, for a
// rename, the new name.
struct Reply {
    Reply(int answer_ = krnPurgeSalvageThread::AnswerSkip, std::string newName_ = {})
        : answer(answer_), newName(std::move(newName_)) {}
    int answer;
    std::string newName;
};
using Answerer = std::function<Reply(const Message&)>;

// ACME with alice.Acme "alice-pw", who may purge and salvage in FS1/DATA:trash, an empty folder.
extern const char* const kTrashNetwork;

// A simulated network with alice logged in to FS1, an engine on `directory` and a worker.
class Workbench {
public:
    explicit Workbench(const std::string& directory = "DATA:docs", const char* network = tvctest::kDeletedFilesNetwork);

    // Drains the worker like the dialog does (without a display) until its end message,
    // answering questions with the answerer; fails the test when no end comes within
    // a few seconds.
    std::vector<Message> drain(const Answerer& answerer = {});
    // Starts an operation with start() and drains it.
    std::vector<Message> run(const std::function<void()>& start, const Answerer& answerer = {});

    long long deletedCount(const std::string& name);
    long long deletedCount();
    // Adds `count` deleted files of 5 bytes to DATA:trash, file0.txt and on, their bytes kept.
    void deleteFilesFromTrash(int count);
    std::string volumeFile(const std::string& path) const;
    std::list<BFS::tvcDeletedInfo> listed(bool includeZeroSize = true);

    tvctest::SimNet net;
    BCP::bcpConnection2 login{0, 0};
    krnPurgeSalvageEngine engine;
    std::unique_ptr<krnPurgeSalvageThread> thread;
};

// Clicks the box's button with the text; a box without it fails the test and is rejected.
void press(QMessageBox& box, const QString& text);

} // namespace pstest
