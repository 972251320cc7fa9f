// The legible-ink rule on its own: which ink the design's black gives way to, on
// which ground, under palettes whose text colours differ from role to role and from
// colour group to colour group.
#include "month/legible_ink.h"
#include "tests/support/color_scheme.h"

#include <QColor>
#include <QPalette>
#include <QTest>

#include <utility>

using namespace velorin;
using namespace velorin::testing;

namespace {

// Every ground and text role its own colour in each colour group, the grounds dark
// and the texts light, so that taking one role's or group's text for another's shows.
QPalette distinctRoles() {
    QPalette palette;
    const std::pair<QPalette::ColorGroup, QRgb> groups[] = {
        {QPalette::Active, 0}, {QPalette::Inactive, 0x010101}, {QPalette::Disabled, 0x020202}};
    for (const auto& [colorGroup, groupShift] : groups) {
        // Structured bindings cannot be captured in C++20.
        const QPalette::ColorGroup group = colorGroup;
        const QRgb shift = groupShift;
        const auto set = [&](QPalette::ColorRole role, QRgb rgb) {
            palette.setColor(group, role, QColor::fromRgb(rgb ^ shift));
        };
        set(QPalette::Button, 0x303030);
        set(QPalette::ButtonText, 0xffff80);
        set(QPalette::Window, 0x202020);
        set(QPalette::WindowText, 0x80ffff);
        set(QPalette::Base, 0x101010);
        set(QPalette::AlternateBase, 0x181818);
        set(QPalette::Text, 0xff80ff);
        set(QPalette::Highlight, 0x000040);
        set(QPalette::HighlightedText, 0xc0ffc0);
        set(QPalette::ToolTipBase, 0x280000);
        set(QPalette::ToolTipText, 0xffc0c0);
        set(QPalette::Mid, 0x282828);
    }
    return palette;
}

} // namespace

class TestLegibleInk : public QObject {
    Q_OBJECT
private slots:
    // The text role the rule reads for each ground.
    void textRole_data() {
        QTest::addColumn<int>("ground");
        QTest::addColumn<int>("text");
        QTest::newRow("button face") << int(QPalette::Button) << int(QPalette::ButtonText);
        QTest::newRow("base") << int(QPalette::Base) << int(QPalette::Text);
        QTest::newRow("alternate base") << int(QPalette::AlternateBase) << int(QPalette::Text);
        QTest::newRow("highlight") << int(QPalette::Highlight) << int(QPalette::HighlightedText);
        QTest::newRow("tooltip") << int(QPalette::ToolTipBase) << int(QPalette::ToolTipText);
        QTest::newRow("window") << int(QPalette::Window) << int(QPalette::WindowText);
        QTest::newRow("any other role") << int(QPalette::Mid) << int(QPalette::WindowText);
    }
    void textRole() {
        QFETCH(int, ground);
        QFETCH(int, text);
        QCOMPARE(textRoleOn(QPalette::ColorRole(ground)), QPalette::ColorRole(text));
    }

    // Black on each dark ground gives way to that ground's own text colour, in the
    // colour group asked for, where every role and group has a colour of its own.
    void inkOnEachGround_data() {
        textRole_data();
    }
    void inkOnEachGround() {
        QFETCH(int, ground);
        QFETCH(int, text);
        const QPalette palette = distinctRoles();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(legibleInk(Qt::black, palette, QPalette::ColorRole(ground), group),
                     palette.color(group, QPalette::ColorRole(text)));
    }

    // A label on the window: its window text, group by group, is the rule's ink on
    // that group's window; the button text plays no part.
    void windowTextOfALabel() {
        QPalette palette = distinctRoles();
        palette.setColor(QPalette::Inactive, QPalette::Window, QColor(0xef, 0xef, 0xef));
        palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(Qt::white));
        palette.setColor(QPalette::Disabled, QPalette::Window, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        const QPalette lettered = withLegibleWindowText(palette, Qt::black);
        QCOMPARE(lettered.color(QPalette::Active, QPalette::WindowText), QColor(0x80, 0xff, 0xff));
        QCOMPARE(lettered.color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(lettered.color(QPalette::Disabled, QPalette::WindowText), QColor(0x80, 0x80, 0x80));
        QCOMPARE(lettered.color(QPalette::Active, QPalette::ButtonText), QColor(0xff, 0xff, 0x80));
        const QColor chosen(0, 0, 0x80);
        QCOMPARE(withLegibleWindowText(palette, chosen).color(QPalette::Active, QPalette::WindowText), chosen);
    }

    // Which ink the rule picks, at the 3:1 threshold and where the palette's own text
    // reads no better.
    void ink_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("expected");
        const QColor black(Qt::black);
        QTest::newRow("light ground: black stays")
            << QColor(0xef, 0xef, 0xef) << QColor(Qt::darkBlue) << black;
        QTest::newRow("3.05:1: black stays")
            << QColor(0x5a, 0x5a, 0x5a) << QColor(Qt::white) << black;
        QTest::newRow("2.91:1: the text")
            << QColor(0x57, 0x57, 0x57) << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("dark ground: the text")
            << QColor(0x42, 0x42, 0x45) << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("text no better: black stays")
            << QColor(0x42, 0x42, 0x45) << QColor(0x30, 0x30, 0x30) << black;
    }
    void ink() {
        QFETCH(QColor, ground);
        QFETCH(QColor, text);
        QFETCH(QColor, expected);
        const QPalette palette = colorScheme(ground, text, ground, text);
        QCOMPARE(legibleInk(Qt::black, palette, QPalette::Button), expected);
        QCOMPARE(legibleInk(Qt::black, palette, QPalette::Window), expected);
    }

    // A colour the user chose stays, even where it reads badly, under any palette.
    void chosenColourStays_data() {
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("chosen");
        QTest::newRow("yellow on a light face") << QColor(0xef, 0xef, 0xef) << QColor(Qt::yellow);
        QTest::newRow("white on a light face") << QColor(0xef, 0xef, 0xef) << QColor(Qt::white);
        QTest::newRow("navy on a dark face") << QColor(0x42, 0x42, 0x45) << QColor(0, 0, 0x80);
    }
    void chosenColourStays() {
        QFETCH(QColor, ground);
        QFETCH(QColor, chosen);
        const QPalette palette = colorScheme(ground, QColor(Qt::black), ground, QColor(Qt::black));
        QCOMPARE(legibleInk(chosen, palette, QPalette::Button), chosen);
        QCOMPARE(legibleInk(chosen, palette, QPalette::Window), chosen);
    }

};

QTEST_GUILESS_MAIN(TestLegibleInk)
#include "tst_legible_ink.moc"
