// The form label that lays its text out once must size itself exactly as
// QLabel does, for every kind of label and after every change that moves
// the size, or the forms built from it would change their layout.
#include "tvcTextLabel.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

using LabelChange = std::function<void(QLabel&)>;

// One kind of label: the text both labels are built with, and the change made to each before their
// hints are compared.
struct LabelCase {
    const char* name;
    QString text;
    LabelChange setup;
};

// Leaves the label as its constructor made it, for kinds that the text alone decides.
void noSetup(QLabel&) {}

// Each setup takes a QLabel&, so the same lambda runs on the QLabel and on the tvcTextLabel, which
// binds to it as a QLabel.
const LabelCase labelCases[] = {
    {"plain", "Owner:", noSetup},
    {"long with digits", "1,234,567,890 KB (98 % of the volume)", noSetup},
    {"tab", "Name\tSpace", noSetup},
    {"two lines", "first line\nsecond, longer line", noSetup},
    {"right to left", QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"), noSetup},
    {"ampersand without buddy", "Read & Write", noSetup},
    {"centred", "Centred", [](QLabel& label) { label.setAlignment(Qt::AlignCenter); }},
    {"indent right top", "Indented",
     [](QLabel& label) {
         // Right and top alignment with an indent tests the indent on an edge other than the left
         // one.
         label.setAlignment(Qt::AlignRight | Qt::AlignTop);
         label.setIndent(12);
     }},
    {"indent centred", "Indented", [](QLabel& label) { label.setIndent(12), label.setAlignment(Qt::AlignCenter); }},
    {"margin", "Margin", [](QLabel& label) { label.setMargin(5); }},
    {"contents margins", "Margins", [](QLabel& label) { label.setContentsMargins(3, 4, 5, 6); }},
    {"framed without indent", "Framed",
     [](QLabel& label) {
         // With a frame and the indent left unset, QLabel uses half the width of "x" in its font
         // as the indent, so the label must arrive at that same extra space.
         label.setFrameStyle(QFrame::Box | QFrame::Plain);
         label.setLineWidth(2);
         label.setMargin(1);
     }},
    {"minimum size", "Small", [](QLabel& label) { label.setMinimumSize(300, 40); }},
    {"large bold font", "Bold",
     [](QLabel& label) {
         // QLabel::font() returns a copy, so the font is changed and then set back; a bold
         // 19-point font changes both width and height.
         QFont font = label.font();
         font.setPointSize(19);
         font.setBold(true);
         label.setFont(font);
     }},
    {"plain text format", "<b>shown as typed</b>", [](QLabel& label) { label.setTextFormat(Qt::PlainText); }},
    // QLabel measures these itself.
    {"empty", "", noSetup},
    {"rich text", "<b>bold</b> and plain", noSetup},
    {"word wrap", "A long sentence that the label breaks into several lines when it has to.",
     [](QLabel& label) { label.setWordWrap(true); }},
    {"selectable", "Selectable", [](QLabel& label) { label.setTextInteractionFlags(Qt::TextSelectableByMouse); }},
};

// Compares both hints that layouts read; `when` names the moment in the failure message.
void expectSameHints(const QLabel& expected, const tvcTextLabel& label, const char* when) {
    EXPECT_EQ(label.sizeHint(), expected.sizeHint()) << when;
    EXPECT_EQ(label.minimumSizeHint(), expected.minimumSizeHint()) << when;
}

} // namespace

// Every case builds a fresh pair, so no change from one case carries into the next.
TEST(TextLabel, sizesEveryKindOfLabelAsQLabelDoes) {
    for (const LabelCase& labelCase : labelCases) {
        SCOPED_TRACE(labelCase.name);
        QLabel expected(labelCase.text);
        tvcTextLabel label(labelCase.text);
        // The setup runs after construction on both labels, so the label must take in changes made
        // after its text was set.
        labelCase.setup(expected);
        labelCase.setup(label);
        expectSameHints(expected, label, "as made");
    }
}

TEST(TextLabel, followsEveryChangeThatMovesItsSize) {
    const std::pair<const char*, LabelChange> changes[] = {
        {"text", [](QLabel& label) { label.setText("A much longer text than before"); }},
        {"same length text", [](QLabel& label) { label.setText("Ownex:"); }},
        {"font",
         [](QLabel& label) {
             QFont font = label.font();
             font.setPointSize(font.pointSize() + 6);
             label.setFont(font);
         }},
        {"margin", [](QLabel& label) { label.setMargin(7); }},
        {"indent", [](QLabel& label) { label.setIndent(9); }},
        {"contents margins", [](QLabel& label) { label.setContentsMargins(1, 2, 3, 4); }},
        {"frame", [](QLabel& label) { label.setFrameStyle(QFrame::Panel | QFrame::Sunken); }},
        {"minimum size", [](QLabel& label) { label.setMinimumSize(250, 50); }},
        {"word wrap", [](QLabel& label) { label.setWordWrap(true); }},
        {"rich text", [](QLabel& label) { label.setText("<i>now rich</i>"); }},
        {"emptied", [](QLabel& label) { label.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        tvcTextLabel label("Owner:");
        // Asking for the hint first makes the label measure and keep its layout; the change must
        // drop that measure, or the old size would still be returned.
        label.sizeHint();
        change(label);
        // QLabel keeps its own hints across a change of the minimum size, so the
        // measure to match is that of a label made with the change in place.
        QLabel expected("Owner:");
        change(expected);
        expectSameHints(expected, label, "after the change");
    }
}

TEST(TextLabel, aMnemonicForABuddyIsMeasuredWithoutItsAmpersand) {
    QLineEdit buddy;
    QLabel expected("&Read && Write");
    tvcTextLabel label("&Read && Write");
    expectSameHints(expected, label, "without buddy");
    // With a buddy, the single ampersand marks a mnemonic and the doubled one stands for one
    // literal ampersand, so the measured text changes while the string stays the same.
    expected.setBuddy(&buddy);
    label.setBuddy(&buddy);
    expectSameHints(expected, label, "with buddy");
}
