#include "SimpleConsole.h"

#include "tvcConventions.h"
#include "tvcTr.h"
#include "vkMessageBox.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>

#include <cstring>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The child's "NAME=value" entries in buffers of our own, made before the
// child starts and wiped when they go: the values may hold the login password,
// and Qt's environment classes would leave copies (UTF-16 ones too) in freed
// memory. The program's own entries come first, minus those given again.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::map<std::string, std::string>& extra) {
        for (char** entry = environ; entry && *entry; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            if (!equals || extra.count(std::string(*entry, static_cast<std::size_t>(equals - *entry))) == 0)
                add(*entry, std::strlen(*entry), "", 0);
        }
        for (const auto& variable : extra) {
            const std::string name = variable.first + "=";
            add(name.data(), name.size(), variable.second.data(), variable.second.size());
        }
        for (auto& buffer : m_buffers)
            m_pointers.push_back(buffer.data());
        m_pointers.push_back(nullptr);
    }
    ~ChildEnvironment() {
        for (auto& buffer : m_buffers) {
            volatile char* p = buffer.data();
            for (std::size_t i = 0; i < buffer.size(); ++i)
                p[i] = '\0';
        }
    }
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    char* const* pointers() const { return m_pointers.data(); }

private:
    void add(const char* head, std::size_t headSize, const char* tail, std::size_t tailSize) {
        // Sized once, so no growing leaves a copy behind in freed memory.
        std::vector<char> buffer(headSize + tailSize + 1, '\0');
        std::memcpy(buffer.data(), head, headSize);
        std::memcpy(buffer.data() + headSize, tail, tailSize);
        m_buffers.push_back(std::move(buffer));
    }

    std::vector<std::vector<char>> m_buffers;
    std::vector<char*> m_pointers;
};

} // namespace

SimpleConsole::SimpleConsole(QWidget* parent, const char* name) : QTextEdit(parent), m_pProcess(new QProcess(this)) {
    TVC_TRACE_METHOD();
    if (name)
        setObjectName(QString::fromUtf8(name));
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);

    m_pProcess->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_pProcess, &QProcess::readyReadStandardOutput, this, &SimpleConsole::stdoutRedirect);
    connect(m_pProcess, &QProcess::readyReadStandardError, this, &SimpleConsole::stderrRedirect);
    connect(m_pProcess, &QProcess::finished, this, &SimpleConsole::onProcessFinish);
    connect(m_pProcess, &QProcess::errorOccurred, this, &SimpleConsole::onProcessError);
}

SimpleConsole::~SimpleConsole() {
    TVC_TRACE_METHOD();
    // The window that listens to the console is already half gone: it must hear
    // nothing of the command's end from here.
    m_pProcess->disconnect(this);
    if (m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(2000);
    }
}

void SimpleConsole::runCommand(const QString& command, const std::map<std::string, std::string>& extraEnvironment) {
    TVC_TRACE_METHOD();
    // The child is started with an environment made and wiped here, never with a
    // QProcessEnvironment: the last step in the child, just before Qt's own exec,
    // is an exec of the same command with that environment.
    const ChildEnvironment environment(extraEnvironment);
    QByteArray shell("/bin/sh");
    QByteArray option("-c");
    QByteArray text = command.toLocal8Bit();
    char* const argv[] = {shell.data(), option.data(), text.data(), nullptr};
    m_pProcess->setChildProcessModifier([&argv, &environment] { ::execve(argv[0], argv, environment.pointers()); });
    m_pProcess->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // The child has its own copy of memory, or has already run exec.
    m_pProcess->setChildProcessModifier({});
}

void SimpleConsole::setHiddenInput(bool hidden) {
    if (hidden == m_hiddenInput)
        return;
    m_hiddenInput = hidden;
    m_inputLine.clear();
}

void SimpleConsole::appendOutput(const QString& text) {
    // Output continues the text where it stands, so a prompt and the answer
    // typed to it share a line.
    moveCursor(QTextCursor::End);
    insertPlainText(text);
    moveCursor(QTextCursor::End);
}

void SimpleConsole::stdoutRedirect() {
    appendOutput(QString::fromUtf8(m_pProcess->readAllStandardOutput()));
}

void SimpleConsole::stderrRedirect() {
    // The scripts' complaints belong in front of the user too.
    appendOutput(QString::fromUtf8(m_pProcess->readAllStandardError()));
}

void SimpleConsole::stdinRedirect() {
    TVC_TRACE_METHOD();
    const QByteArray line = m_inputLine.toUtf8() + '\n';
    m_pProcess->write(line);
    moveCursor(QTextCursor::End);
    m_inputLine.clear();
}

void SimpleConsole::onProcessFinish() {
    TVC_TRACE_METHOD();
    stdoutRedirect();
    stderrRedirect();
    emit consoleDestroyedSignal();
}

void SimpleConsole::onProcessError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart)
        return;
    CTrace::Error("SimpleConsole: the command could not be started: %s",
                  m_pProcess->errorString().toUtf8().constData());
    // The program goes on (it may be the tray): the run ends as if the command had ended.
    vkMessageBox box(QMessageBox::Critical, tvcTr("Fatal error"), tvcTr("Could not start the command."), this);
    box.addAnswer(tvcTr("Quit"), 0);
    box.ask(0);
    emit consoleDestroyedSignal();
}

void SimpleConsole::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (key == Qt::Key_C) {
            copy();
            event->ignore();
            return;
        }
        if (key == Qt::Key_A) {
            selectAll();
            event->ignore();
            return;
        }
    }

    moveCursor(QTextCursor::End);
    emit keyPressedSignal();

    const QString text = event->text();
    int code = text.isEmpty() ? 0 : text.at(0).unicode();
    if (code == 0 && (key == Qt::Key_Return || key == Qt::Key_Enter))
        code = 13;
    else if (code == 0 && key == Qt::Key_Backspace)
        code = 8;

    if (code == 13) {
        QTextEdit::keyPressEvent(event);
        stdinRedirect();
        setHiddenInput(false);
    } else if (code == 8) {
        if (m_inputLine.isEmpty()) {
            event->ignore();
            return;
        }
        m_inputLine.chop(1);
        QTextEdit::keyPressEvent(event);
    } else if (code > 31 && !text.isEmpty()) {
        if (m_hiddenInput) {
            QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
            QTextEdit::keyPressEvent(&star);
        } else {
            QTextEdit::keyPressEvent(event);
        }
        m_inputLine += text;
    } else {
        event->ignore();
    }
}

void SimpleConsole::contextMenuEvent(QContextMenuEvent* event) {
    event->ignore();
}

bool SimpleConsole::canInsertFromMimeData(const QMimeData*) const {
    return false;
}

void SimpleConsole::insertFromMimeData(const QMimeData*) {}
