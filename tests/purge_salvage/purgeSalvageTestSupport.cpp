/*
 * Helpers that run the purge and salvage worker against a simulated network without any dialog. A
 * Workbench opens a connection to FS1 and logs alice in, points the engine at a directory and the
 * server, and builds a worker thread on that engine. A test starts an operation on the worker and
 * then calls drain. drain polls the worker's message queue, answers its file-error and name-clash
 * questions, and stops at the end message. Counts and extra deleted files go straight through the
 * network's SQL store.
 */
#include "purgeSalvageTestSupport.h"

#include "queuePurgeSalvageExceptionItem.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "tvcTestSupport.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace pstest {

const char* const kTrashNetwork = R"({ "crypt_cost": 1,
  "trees": [ { "name": "ACME", "objects": [ { "name": "Acme", "class": "Organization" },
      { "name": "alice.Acme", "class": "User", "password": "alice-pw" } ] } ],
  "servers": [ { "name": "FS1", "tree": "ACME", "volumes": [ { "name": "DATA", "number": 1,
      "files": [ { "path": "trash", "directory": true } ],
      "trustees": [ { "path": "trash", "object": "alice.Acme", "rights": "RWCEMF" } ] } ] } ] })";

// Members are built in declaration order, so the simulated network exists before login opens its
// connection. The worker is built last, in the body, on the configured engine.
Workbench::Workbench(const std::string& directory, const char* network) : net(network) {
    login.OpenConnByName("FS1", 0x8000, 8, 0x8000);
    login.LoginToFileServer("alice.Acme", "alice-pw");
    engine.setPath(directory);
    engine.setServerName("FS1");
    thread = std::make_unique<krnPurgeSalvageThread>(&engine);
}

std::vector<Message> Workbench::drain(const Answerer& answerer) {
    std::vector<Message> messages;
    // Polls for up to 20 seconds and sleeps 1 ms whenever the queue is empty.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::unique_ptr<queuePurgeSalvageItem> item = thread->popMessage();
        if (!item) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        Message message{item->getType(), item->getText()};
        if (const auto* failure = dynamic_cast<const queuePurgeSalvageExceptionItem*>(item.get())) {
            message.carriesException = true;
            // Only the low 16 bits of the code are kept for the tests to compare.
            message.exceptionCode = failure->getException().getCode() & 0xFFFF;
            message.exceptionDescription = failure->getException().getDescription();
        }
        messages.push_back(message);
        if (message.type == krnPurgeSalvageThread::MessageFileError ||
            message.type == krnPurgeSalvageThread::MessageNameClash) {
            // Without an answerer the reply is the default, AnswerSkip with no new name. The
            // answer and name are set before Resume so the waiting worker finds them.
            const Reply reply = answerer ? answerer(message) : Reply{};
            thread->setAnswer(reply.answer);
            thread->setNewFileName(reply.newName);
            thread->Resume();
        }
        if (message.type == krnPurgeSalvageThread::MessageEnd) {
            // Join comes first, so the check below sees any message the worker could still post.
            thread->Join();
            // Nothing may follow the end message.
            EXPECT_FALSE(thread->hasMessages());
            return messages;
        }
    }
    // The deadline passed; the messages gathered so far are returned along with the failure.
    ADD_FAILURE() << "the worker posted no end message";
    return messages;
}

std::vector<Message> Workbench::run(const std::function<void()>& start, const Answerer& answerer) {
    start();
    return drain(answerer);
}

long long Workbench::deletedCount(const std::string& name) {
    return net.store().scalar("SELECT COUNT(*) FROM deleted_files WHERE name = ?1", {name}).integer();
}

long long Workbench::deletedCount() {
    return net.store().scalar("SELECT COUNT(*) FROM deleted_files").integer();
}

void Workbench::deleteFilesFromTrash(int count) {
    simnet::Store& store = net.store();
    // The salvage directory is created first so the bytes can be written under it.
    std::filesystem::create_directories(store.salvageRoot("FS1", "DATA"));
    // All rows go in one transaction. Each row's bytes are written to the salvage path of its own
    // new id, and the deletion times are one second apart.
    store.transaction([&] {
        const long long volume = store.scalar("SELECT id FROM volumes WHERE name = 'DATA'").integer();
        for (int i = 0; i < count; ++i) {
            store.exec("INSERT INTO deleted_files(volume_id, directory, name, size, deleted) "
                       "VALUES(?1, 'trash', ?2, 5, ?3)",
                       {volume, "file" + std::to_string(i) + ".txt", 1700000000LL + i});
            tvctest::writeFile(store.salvagePath("FS1", "DATA", store.lastInsertId()), "bytes");
        }
    });
}

std::string Workbench::volumeFile(const std::string& path) const {
    return net.volumeRoot("FS1", "DATA") + "/" + path;
}

std::list<BFS::tvcDeletedInfo> Workbench::listed(bool includeZeroSize) {
    // The zero-size option is flipped for this one listing and then put back, so later calls see
    // the engine unchanged. includeZeroSize true means DoNotShowZeroSize false.
    const bool option = engine.isDoNotShowZeroSize();
    engine.setDoNotShowZeroSize(!includeZeroSize);
    std::list<BFS::tvcDeletedInfo> files = engine.getDeletedFileList();
    engine.setDoNotShowZeroSize(option);
    return files;
}

// Compares button texts exactly, mnemonic ampersand included, as in "&Yes", and clicks the first
// match.
void press(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    box.reject();
}

} // namespace pstest
