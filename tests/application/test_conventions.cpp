/*
 * Pins down the conventions from tvcConventions. TVC_HOLDER and TVC_HOLDER_REVISION generate a
 * non-owning holder class per type, with attached, get and set accessors and a nested Exception;
 * the getter throws an assertion when the holder is empty. TVC_EXCEPTION gives a class its own
 * exception deriving from bcpException. Tracing writes method-entry, throw-point and
 * caught-exception lines. guiSampleEngine builds the Initialize and Terminate pattern on two
 * holders, and the last test checks the QString and UTF-8 conversions used between widgets and
 * engines.
 */
#include "tvcConventions.h"
#include "tvcTestSupport.h"
#include "tvcUtf8.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class krnSampleEngine {
public:
    int value = 42;
};
// Generates krnSampleEngineHolder, whose accessors and nested Exception the tests below call by
// name.
TVC_HOLDER(krnSampleEngine);

class frmSampleDialog {};
TVC_HOLDER(frmSampleDialog);

class frmSampleForm {};
// The same holder, except that its assertion exceptions carry this revision string instead of
// Undefined.
TVC_HOLDER_REVISION(frmSampleForm, "$Revision: 12 $");

// An engine built to the pattern: one holder per part, Initialize asserts that
// nothing is attached before it creates each part.
class guiSampleEngine : public krnSampleEngineHolder, public frmSampleDialogHolder {
public:
    TVC_EXCEPTION;
    guiSampleEngine() { TVC_TRACE_METHOD(); }
    // Holders never delete what they hold, so the engine's destructor frees the parts that
    // Initialize created.
    ~guiSampleEngine() override { Terminate(); }

    void Initialize() {
        TVC_TRACE_METHOD();
        // A second Initialize fails here, before any new part is made, so created and the first
        // engine stay as they were.
        TVC_ASSERT(!this->iskrnSampleEngineAttached());
        setkrnSampleEngine(new krnSampleEngine);
        ++created;
        TVC_ASSERT(!this->isfrmSampleDialogAttached());
        setfrmSampleDialog(new frmSampleDialog);
        ++created;
    }
    void Terminate() {
        // Each part is deleted and then detached, so Terminate can run again, as the destructor
        // does, without deleting twice.
        if (iskrnSampleEngineAttached()) {
            delete getkrnSampleEngine();
            setkrnSampleEngine(nullptr);
        }
        if (isfrmSampleDialogAttached()) {
            delete getfrmSampleDialog();
            setfrmSampleDialog(nullptr);
        }
    }
    int created = 0;
};

TEST(Holder, emptyGetterThrowsAssertionAfterThrowPointLine) {
    tvctest::TraceCapture trace;
    krnSampleEngineHolder holder(nullptr);
    try {
        holder.getkrnSampleEngine();
        FAIL() << "an empty holder returned something";
    } catch (const krnSampleEngineHolder::Exception& e) {
        // -777 is the assertion code. As an unsigned 32-bit value it is 0xFFFFFCF7 (0x100000000 -
        // 0x309), the form that trace lines print.
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_TRUE(e.isAssertion());
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pkrnSampleEngine != __null");
        EXPECT_EQ(e.getRepositoryVersion(), "Undefined");
        EXPECT_NE(e.getFile().find("test_conventions.cpp"), std::string::npos);
    }
    const auto messages = trace.messages();
    // The last two trace lines are the getter's entry line followed by the throw point.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.back().rfind("THROW_EXCEPTION POINT: Code:FFFFFCF7 Description: Assertion: "
                                    "this->m_pkrnSampleEngine != __null File:[",
                                    0),
              0u)
        << messages.back();
    EXPECT_EQ(messages[messages.size() - 2].rfind("krnSampleEngineHolder::getkrnSampleEngine File:[", 0), 0u);
}

TEST(Holder, headerRevisionTravelsWithTheHoldersAssertion) {
    frmSampleFormHolder holder;
    try {
        holder.getfrmSampleForm();
        FAIL() << "an empty holder returned something";
    } catch (const frmSampleFormHolder::Exception& e) {
        EXPECT_EQ(e.getDescription(), "Assertion: this->m_pfrmSampleForm != __null");
        EXPECT_EQ(e.getRepositoryVersion(), "$Revision: 12 $");
    }
}

TEST(Holder, setterStoresGetterReturnsAndNullEmptiesAgain) {
    krnSampleEngine engine;
    krnSampleEngineHolder holder;
    EXPECT_FALSE(holder.iskrnSampleEngineAttached());
    holder.setkrnSampleEngine(&engine);
    EXPECT_TRUE(holder.iskrnSampleEngineAttached());
    EXPECT_EQ(holder.getkrnSampleEngine(), &engine);
    holder.setkrnSampleEngine(nullptr);
    EXPECT_THROW(holder.getkrnSampleEngine(), bcpException);
}

TEST(Holder, destroyedHolderLeavesItsObjectAlive) {
    auto engine = std::make_unique<krnSampleEngine>();
    { auto holder = std::make_unique<krnSampleEngineHolder>(engine.get()); }
    engine->value = 7; // still ours and usable (ASan or valgrind would flag a deletion)
    EXPECT_EQ(engine->value, 7);
}

TEST(Holder, everyTraceLineOfAHolderNamesTheOneLineItIsDeclaredOn) {
    tvctest::TraceCapture trace;
    krnSampleEngine engine;
    {
        krnSampleEngineHolder holder(&engine);
        holder.getkrnSampleEngine();
    }
    const auto lines = trace.matching("krnSampleEngineHolder::");
    // The constructor, the getter and the destructor each write one line, and all three must carry
    // the same Line value.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("krnSampleEngineHolder::krnSampleEngineHolder File:["), std::string::npos);
    EXPECT_NE(lines[2].find("krnSampleEngineHolder::~krnSampleEngineHolder File:["), std::string::npos);
    const auto lineOf = [](const std::string& s) { return s.substr(s.find("Line:[")); };
    EXPECT_EQ(lineOf(lines[0]), lineOf(lines[1]));
    EXPECT_EQ(lineOf(lines[1]), lineOf(lines[2]));
}

TEST(Engine, initializeTwiceThrowsTheFirstPartsAssertionAndCreatesNothing) {
    guiSampleEngine engine;
    engine.Initialize();
    krnSampleEngine* first = engine.getkrnSampleEngine();
    ASSERT_EQ(engine.created, 2);
    try {
        engine.Initialize();
        FAIL() << "a second Initialize went through";
    } catch (const guiSampleEngine::Exception& e) {
        EXPECT_EQ(e.getCode(), -777);
        EXPECT_EQ(e.getDescription(), "Assertion: !this->iskrnSampleEngineAttached()");
    }
    // The count stays at 2 and the first engine is still attached: the failed call made nothing.
    EXPECT_EQ(engine.created, 2);
    EXPECT_EQ(engine.getkrnSampleEngine(), first);
}

TEST(Exception, nestedExceptionCaughtAsBaseKeepsAllSixFields) {
    // A default bcpException starts with code 0 and no assertion, so the later checks prove the
    // assignment copied the values.
    bcpException copy;
    EXPECT_EQ(copy.getCode(), 0);
    EXPECT_FALSE(copy.isAssertion());
    try {
        // Caught as the base class and assigned by value, the exception keeps all six fields. The
        // build is never passed in, yet it comes out non-empty.
        throw guiSampleEngine::Exception("The server cannot be found", 0x8847, "file.cpp", 12, "$Revision: 2181 $");
    } catch (const bcpException& e) {
        copy = e;
    }
    EXPECT_EQ(copy.getDescription(), "The server cannot be found");
    EXPECT_EQ(copy.getCode(), 0x8847);
    EXPECT_EQ(copy.getFile(), "file.cpp");
    EXPECT_EQ(copy.getLine(), 12);
    EXPECT_EQ(copy.getRepositoryVersion(), "$Revision: 2181 $");
    EXPECT_FALSE(copy.getBuild().empty());
    EXPECT_FALSE(copy.isAssertion());
}

TEST(Trace, caughtExceptionLinePrintsTheCodeAsUnsignedHex) {
    tvctest::TraceCapture trace;
    tvcTraceException(bcpException("Assertion: x", -777, "a.cpp", 5, "Undefined"));
    const auto lines = trace.messages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Exception: Code: FFFFFCF7 Description: Assertion: x File: a.cpp Line: 5 RepositoryVersion: "
                        "Undefined");
}

TEST(Trace, methodNamesComeFromTheCompilersSignature) {
    using tvc::conventions::methodNames;
    // methodNames keeps only the last class name and the method name, dropping the return type,
    // qualifiers, namespaces and parameters. A free function gets an empty class name, so "int
    // main(int, char**)" gives "" and "main".
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"krnLoginEngine::krnLoginEngine()", {"krnLoginEngine", "krnLoginEngine"}},
        {"virtual krnLoginEngine::~krnLoginEngine()", {"krnLoginEngine", "~krnLoginEngine"}},
        {"std::string krnLoginEngine::getLoggedUser(const absTree&) const", {"krnLoginEngine", "getLoggedUser"}},
        {"void QDS::qdsContext::Login(std::string, std::string)", {"qdsContext", "Login"}},
        {"int main(int, char**)", {"", "main"}},
    };
    for (const auto& [signature, expected] : cases)
        EXPECT_EQ(methodNames(signature), expected) << signature;
}

TEST(Trace, methodEntryLineIsWrittenOnlyWhenDebugIsOn) {
    tvctest::TempDir dir;
    // Only the error level is on while the engine is constructed, so its method-entry line must
    // not reach the file. The configuration is reset before the file is read.
    CTrace::Configure(CTrace::LevelError, dir.file("t.log"));
    guiSampleEngine quiet;
    CTrace::Configure(0, "");
    EXPECT_EQ(tvctest::readFile(dir.file("t.log")), "");
}

} // namespace

TEST(Utf8Boundary, textCrossesBetweenWidgetsAndEnginesUnchangedAndForeignBytesBecomeReplacementCharacters) {
    const struct {
        std::string bytes;
        QString text;
        bool roundTrip;
    } cases[] = {
        {"", QString(), true},
        {"ADMIN.ACME", QStringLiteral("ADMIN.ACME"), true},
        {"M\xC3\xBCller", QString::fromUcs4(U"M\u00FCller"), true},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", QString::fromUcs4(U"\u6771\u4EAC"), true},
        {"\xF0\x9F\x94\x91 key", QString::fromUcs4(U"\U0001F511 key"), true},
        {std::string("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QLatin1Char('b'), true},
        // Latin-1 from an old file, a cut-off sequence: each bad byte is one U+FFFD.
        {"M\xFCller", QString::fromUcs4(U"M\uFFFDller"), false},
        {"ab\xE6\x9D", QString::fromUcs4(U"ab\uFFFD\uFFFD"), false},
    };
    // Every case must decode to the expected text; the embedded NUL survives because the string
    // was built with an explicit length of 3.
    for (const auto& c : cases) {
        EXPECT_EQ(tvc::fromUtf8(c.bytes), c.text) << c.text.toStdString();
        // Bytes already replaced by U+FFFD cannot be restored, so only the valid cases must encode
        // back to the same bytes.
        if (c.roundTrip) {
            EXPECT_EQ(tvc::utf8(c.text), c.bytes) << c.text.toStdString();
        }
    }
}
