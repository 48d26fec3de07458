/*
 * Keeps each tray picture as X pixmap (XPM) text compiled into the program and turns it into a
 * QPixmap on request. Each accessor builds a new pixmap from its array on every call, so a caller
 * that needs one picture often should keep the returned QPixmap. The arrays sit in an unnamed
 * namespace and are reachable only through these accessors.
 */
#include "tvcTrayPictures.h"

namespace {

// In XPM the first string gives width, height, colour count and characters per pixel, then come
// one string per colour and one per pixel row; here that is 1 + 7 + 16 = 24 strings. QPixmap
// ignores errors in the data, so a count that does not match the strings shows only as a broken or
// missing picture.
const char* const workstationXpm[] = {"16 16 7 1",        ". c None",         "k c #202020",      "g c #a0a0a0",
                                      "w c #e8e8e8",      "b c #2858b0",      "c c #5890e0",      "d c #606060",
                                      "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwgk.", ".kwbbbbbbbbbbgk.",
                                      ".kwbccbbbbbbbgk.", ".kwbcbbbbbbbbgk.", ".kwbbbbbbbbbbgk.", ".kwbbbbbbbbbbgk.",
                                      ".kwbbbbbbbbbbgk.", ".kwggggggggggdk.", ".kkkkkkkkkkkkkk.", "......kddk......",
                                      ".....kggggk.....", "...kkkkkkkkkk...", "...kwwwwwwwwk...", "...kkkkkkkkkk..."};

// Five colour lines follow its header, so adding a colour means raising the header's third number
// as well.
const char* const treeXpm[] = {"16 16 5 1",        ". c None",         "k c #104010",      "g c #30a030",
                               "l c #60d060",      "t c #704818",      "................", ".......kk.......",
                               "......kglk......", ".....kgglgk.....", "....kggglggk....", ".....kgglgk.....",
                               "....kgggglgk....", "...kgggggglgk...", "....kggggglk....", "...kgggggggglk..",
                               "..kggggggggggk..", ".kggggggggggggk.", "..kkkkkttkkkkk..", ".......tt.......",
                               "......tttt......", "................"};

// Each row here is 14 characters long and there are 15 rows, as the header says; every row must
// keep that length.
const char* const padlockXpm[] = {
    "14 15 6 1",      ". c None",       "k c #303030",    "s c #909090",    "y c #d0a020",    "l c #f0d060",
    "h c #202020",    "....kkkkkk....", "...ks....sk...", "..ks......sk..", "..ks......sk..", "..ks......sk..",
    "..ks......sk..", ".kkkkkkkkkkkk.", ".kllllllllllk.", ".klyyyyyyyyyk.", ".klyyyhhyyyyk.", ".klyyyhhyyyyk.",
    ".klyyyyhyyyyk.", ".klyyyyyyyyyk.", ".kkkkkkkkkkkk.", ".............."};

const char* const networkDriveXpm[] = {"16 16 7 1",        ". c None",         "k c #303030",      "w c #e0e0e0",
                                       "g c #a8a8a8",      "d c #707070",      "e c #20c020",      "n c #2060c0",
                                       "................", "................", "................", "..kkkkkkkkkkkk..",
                                       ".kwwwwwwwwwwwwk.", ".kwggggggggggdk.", ".kwggggggggeedk.", ".kwggggggggggdk.",
                                       ".kddddddddddddk.", "..kkkkkkkkkkkk..", ".......nn.......", ".......nn.......",
                                       "..nnnnnnnnnnnn..", "..n..........n..", "..n..........n..", "................"};

// Only 12 rows follow the colours because the header's height is 12.
const char* const envelopeXpm[] = {"16 12 4 1",        ". c None",         "k c #404040",      "w c #f8f8f8",
                                   "g c #c0c0c0",      "kkkkkkkkkkkkkkkk", "kkwwwwwwwwwwwwkk", "kwkwwwwwwwwwwkwk",
                                   "kwwkwwwwwwwwkwwk", "kwwwkwwwwwwkwwwk", "kwwwwkwwwwkwwwwk", "kwwwwwkkkkwwwwwk",
                                   "kwwwwkggggkwwwwk", "kwwwkggggggkwwwk", "kwwkggggggggkwwk", "kwkggggggggggkwk",
                                   "kkkkkkkkkkkkkkkk"};

const char* const stopSignXpm[] = {"16 16 5 1",        ". c None",         "k c #600000",      "r c #d01010",
                                   "l c #f04040",      "w c #ffffff",      "................", ".....kkkkkk.....",
                                   "....kllllllk....", "...klrrrrrrrk...", "..klrrrrrrrrrk..", ".klrrrrrrrrrrrk.",
                                   ".klrrrrrrrrrrrk.", ".klwwwwwwwwwwrk.", ".klwwwwwwwwwwrk.", ".klrrrrrrrrrrrk.",
                                   ".krrrrrrrrrrrrk.", "..krrrrrrrrrrk..", "...krrrrrrrrk...", "....krrrrrrk....",
                                   ".....kkkkkk.....", "................"};

// Every pixel character in the rows must be one of the keys defined in the colour lines.
const char* const scriptXpm[] = {"16 12 4 1",        ". c None",         "k c #404040",      "w c #ffffff",
                                 "b c #3050a0",      "..kkkkkkkkkk....", "..kwwwwwwwwkk...", "..kwbbbbbwwkwk..",
                                 "..kwwwwwwwwkkkk.", "..kwbbbbbbbbbwk.", "..kwwwwwwwwwwwk.", "..kwbbbbbbbbwwk.",
                                 "..kwwwwwwwwwwwk.", "..kwbbbbbbbbbwk.", "..kwwwwwwwwwwwk.", "..kkkkkkkkkkkkk.",
                                 "................"};
} // namespace

// QPixmap needs a running QGuiApplication, so none of these accessors may be called before the
// application object exists.
QPixmap tvcTrayPictures::workstation() {
    return QPixmap(workstationXpm);
}

QPixmap tvcTrayPictures::tree() {
    return QPixmap(treeXpm);
}

QPixmap tvcTrayPictures::padlock() {
    return QPixmap(padlockXpm);
}

QPixmap tvcTrayPictures::networkDrive() {
    return QPixmap(networkDriveXpm);
}

QPixmap tvcTrayPictures::envelope() {
    return QPixmap(envelopeXpm);
}

QPixmap tvcTrayPictures::stopSign() {
    return QPixmap(stopSignXpm);
}

QPixmap tvcTrayPictures::script() {
    return QPixmap(scriptXpm);
}
