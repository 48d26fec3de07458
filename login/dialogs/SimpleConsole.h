#pragma once

#include <QProcess>
#include <QString>
#include <QTextEdit>

#include <map>
#include <string>

// A text widget that runs one shell command as its child, shows what the
// command writes and sends each line the user types to the command's standard
// input. Only what the user typed since the last Return can be erased; while
// hidden input is on, typed characters show as "*".
class SimpleConsole : public QTextEdit {
    Q_OBJECT
public:
    explicit SimpleConsole(QWidget* parent = nullptr, const char* name = nullptr);
    ~SimpleConsole() override;

    // Runs the text through "/bin/sh" "-c" with the program's own environment
    // plus `extraEnvironment`, which reaches this one child only (secrets such
    // as the login password travel there, never through the program's own
    // environment). Call it once.
    void runCommand(const QString& command, const std::map<std::string, std::string>& extraEnvironment = {});

    bool isHiddenInput() const { return m_hiddenInput; }
    // A change of the mode drops what was typed on the current line.
    void setHiddenInput(bool hidden);

signals:
    // The command has ended, or could not be started.
    void consoleDestroyedSignal();
    // A key is about to be handled.
    void keyPressedSignal();

public slots:
    void stdoutRedirect();
    void stderrRedirect();
    void stdinRedirect();
    void onProcessFinish();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Nothing is pasted or dropped into the console: it would bypass the input line.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void appendOutput(const QString& text);
    void onProcessError(QProcess::ProcessError error);

    QProcess* m_pProcess; // owned through the QObject tree, stopped by the destructor
    QString m_inputLine;
    bool m_hiddenInput = false;
};
