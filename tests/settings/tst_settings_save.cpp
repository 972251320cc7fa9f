// The saves as transactions: each of the program's saves (the font command's OK,
// the colour command's OK, the close request) takes the lock once, reads the file
// once and replaces it once, synced before and after the rename; any part that
// fails leaves the file as it was, byte for byte. Also what a save makes of
// modes, folders and links. Watched through the settings object's file layer.
#include "settings/settings_store.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"
#include "settings/window_settings.h"
#include "tests/settings/watched_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

// The test rows and loops name a save by this value, and run() turns it into the call, so one test
// body serves all three.
enum class Save { Font, Color, Close };

// A hand-edited file that every save changes.
const QByteArray kHandEdited = "\xEF\xBB\xBF; mine\r\n[Fuentes]\r\n  Fuente = 'Parade'\r\nColor=0\r\n"
                               "; end of fonts\r\n\r\n[Opciones]\r\nAltoVentana=399\r\n[Other]\r\nx=\xFF\r\n";

// Hidden and System are asked for so that a leftover dotfile or a link that leads nowhere is
// listed too; a plain listing would pass over them. Sorted by name with case counted, capitals
// first.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Looks at the name itself, not at what a link leads to. The struct starts zeroed and the call's
// result is dropped, so a missing path reads as inode 0 and mode 0, which matches none of the
// modes expected below.
struct stat statOf(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
// 0100644 gives 0644. A stray special bit therefore fails a comparison.
int modeOf(const QString& path) {
    return int(statOf(path).st_mode & 07777);
}

// The values here are those that eachSaveIsOneTransaction_data() spells out in its expected files,
// and they differ from what kHandEdited holds; change the two together.
void run(Save save, SettingsStore& store) {
    switch (save) {
    case Save::Font:
        // In order: the face, Tamanio=14, Color=255, Negrita=1, Italica=0.
        saveGridFont(store, {QStringLiteral("Arrus BT"), 14, 255, true, false});
        break;
    case Save::Color:
        saveGridColor(store, 65280);
        break;
    case Save::Close:
        // In order: Logotipo=0, AnchoVentana=520, AltoVentana=420.
        saveWindowState(store, false, 520, 420);
        break;
    }
}

// Sets the process's umask for as long as it lives.
class Umask {
public:
    // umask(2) sets the new mask and returns the old one in the same call, so the old mask is
    // saved as the new one takes effect. The mask belongs to the whole process: the object needs a
    // name, since a temporary would put the old mask back at the end of its own statement.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

// Qt Test calls init() before each test function and again before each data row, so a row starts
// with an empty folder and an empty record of calls. Tests put files in place directly, then save
// through a store whose file layer is files_, and judge by the bytes, the folder's entries and the
// recorded calls.
class TestSettingsSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void eachSaveIsOneTransaction_data();
    void eachSaveIsOneTransaction();
    void syncedBeforeTheRenameAndTheFolderAfter();
    void aFailingPartWritesNothing_data();
    void aFailingPartWritesNothing();
    void aRefusedEditWritesNoneOfTheSave();
    void aSaveThatChangesNothingWritesNothing();
    void readOnlyFileIsLeftAloneEvenByRoot_data();
    void readOnlyFileIsLeftAloneEvenByRoot();
    void existingFileKeepsItsMode_data();
    void existingFileKeepsItsMode();
    void newFileIsNeverGroupOrWorldWritable_data();
    void newFileIsNeverGroupOrWorldWritable();
    void newFoldersArePrivate();
    void linksAreWrittenThroughAndLockedAtTheirTarget_data();
    void linksAreWrittenThroughAndLockedAtTheirTarget();
    void linkLoopIsRefused();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<WatchedFiles> files_;
    QString Path() const { return dir_->filePath(QStringLiteral("Velorin.ini")); }
    // The store shares files_ with the test, which can therefore set a failure or clear the record
    // while the store is in use.
    SettingsStore Store() const { return storeIn(dir_->path(), files_); }
};

void TestSettingsSave::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The recorded calls name files relative to this folder: the folder itself appears as "." and
    // the settings file as its bare name.
    files_ = std::make_shared<WatchedFiles>(dir_->path());
}

void TestSettingsSave::eachSaveIsOneTransaction_data() {
    QTest::addColumn<Save>("save");
    QTest::addColumn<QByteArray>("expected");
    // Fuente and Color are changed where they stand: the indent and the spaces around "=" stay,
    // the quotes go. The three missing keys follow the section's last key, ahead of its closing
    // comment. The BOM, the CRLF endings and the lone 0xFF byte, which is not valid UTF-8, come
    // through untouched.
    QTest::newRow("font OK") << Save::Font
                             << QByteArray("\xEF\xBB\xBF; mine\r\n[Fuentes]\r\n  Fuente = Arrus BT\r\nColor=255\r\n"
                                           "Tamanio=14\r\nNegrita=1\r\nItalica=0\r\n; end of fonts\r\n\r\n"
                                           "[Opciones]\r\nAltoVentana=399\r\n[Other]\r\nx=\xFF\r\n");
    // The Color key under [Fuentes] is another setting and stays 0. The new section goes at the
    // end after a blank line, with the file's own CRLF endings.
    QTest::newRow("colour OK") << Save::Color
                               << QByteArray(kHandEdited + "\r\n[Color]\r\ncolor=65280\r\n");
    // AltoVentana goes from 399 to 420 in place; the two keys the section lacks are added after
    // it, before [Other] begins.
    QTest::newRow("close request")
        << Save::Close
        << QByteArray("\xEF\xBB\xBF; mine\r\n[Fuentes]\r\n  Fuente = 'Parade'\r\nColor=0\r\n; end of fonts\r\n\r\n"
                      "[Opciones]\r\nAltoVentana=420\r\nLogotipo=0\r\nAnchoVentana=520\r\n[Other]\r\nx=\xFF\r\n");
}

void TestSettingsSave::eachSaveIsOneTransaction() {
    QFETCH(Save, save);
    QFETCH(QByteArray, expected);
    // Written straight to disk, not through files_, so the record holds the save's calls alone.
    writeFile(Path(), kHandEdited);
    SettingsStore store = Store();
    run(save, store);
    QCOMPARE(readAll(Path()), expected);
    QCOMPARE(files_->calls.count(QStringLiteral("open Velorin.ini.lock.new")), 1); // the lock's text, linked to its name
    // The lock read back before the rename and before its removal: still this save's.
    QCOMPARE(files_->calls.count(QStringLiteral("open Velorin.ini.lock")), 2);
    QCOMPARE(files_->count(QStringLiteral("link Velorin.ini.lock.new Velorin.ini.lock")), 1);
    // Counting in the list itself matches whole entries, so opens of the .lock, .lock.new and .tmp
    // names are not taken for opens of the settings file.
    QCOMPARE(files_->calls.count(QStringLiteral("open Velorin.ini")), 1); // one re-read
    QCOMPARE(files_->count(QStringLiteral("open Velorin.ini.tmp")), 1);
    QCOMPARE(files_->count(QStringLiteral("fdatasync")), 1);
    QCOMPARE(files_->count(QStringLiteral("fsync")), 1);
    // The filter keeps any entry containing the text, and the whole list is compared: a second
    // rename, of whatever file, would fail here.
    QCOMPARE(files_->calls.filter(QStringLiteral("rename ")),
             QStringList{QStringLiteral("rename Velorin.ini.tmp Velorin.ini")});
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("Velorin.ini")});
    // The file read under the lock has its size asked afresh before it is read:
    // a network client's cached size may be another machine's old one.
    const qsizetype refreshed = files_->calls.indexOf(QStringLiteral("refresh Velorin.ini"));
    // indexOf() gives -1 for a call never made, and -1 is less than any position, so the presence
    // of the refresh has to be tested apart from its order. On failure the whole record is
    // printed.
    QVERIFY2(refreshed >= 0 && refreshed < files_->calls.indexOf(QStringLiteral("read Velorin.ini")),
             qPrintable(files_->calls.join(QLatin1Char('\n'))));
    // No descriptor is open on the old file at its rename: FUSE would move it
    // aside and leave no file by the name until it was closed.
    const qsizetype oldClosed = files_->calls.lastIndexOf(QStringLiteral("close Velorin.ini"));
    // The last close is set against the first rename. Without any rename this is -1 and the check
    // below fails as well.
    const qsizetype renamed = files_->calls.indexOf(QStringLiteral("rename Velorin.ini.tmp Velorin.ini"));
    QVERIFY2(oldClosed >= 0 && oldClosed < renamed, qPrintable(files_->calls.join(QLatin1Char('\n'))));
}

// Starts with no file, so this also covers how a new one is laid out: LF endings, no BOM, no blank
// line before the first section.
void TestSettingsSave::syncedBeforeTheRenameAndTheFolderAfter() {
    SettingsStore store = Store();
    saveWindowState(store, true, 482, 399);
    const QStringList& calls = files_->calls;
    // The last write counts, since the text may go out in several pieces and all of them must come
    // before the sync.
    const qsizetype lastWrite = calls.lastIndexOf(QStringLiteral("write Velorin.ini.tmp"));
    // If the name moved to the new file before its data was on disk, a power cut could leave the
    // name on an empty or cut-off file.
    const qsizetype dataSync = calls.indexOf(QStringLiteral("fdatasync Velorin.ini.tmp"));
    const qsizetype close = calls.indexOf(QStringLiteral("close Velorin.ini.tmp"));
    const qsizetype rename = calls.indexOf(QStringLiteral("rename Velorin.ini.tmp Velorin.ini"));
    const qsizetype folderSync = calls.indexOf(QStringLiteral("fsync ."));
    const QByteArray trace = calls.join(QLatin1Char('\n')).toUtf8();
    // Only the first position needs a test against -1. The later ones form a rising chain from it,
    // so any missing call, at -1, breaks the chain.
    QVERIFY2(lastWrite >= 0 && lastWrite < dataSync, trace.constData());
    QVERIFY2(dataSync < close && close < rename, trace.constData());
    QVERIFY2(rename < folderSync, trace.constData());
    QCOMPARE(readAll(Path()),
             QByteArray("[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n"));
}

void TestSettingsSave::aFailingPartWritesNothing_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("written");
    // The call's text serves both as the row's name and as the call to fail; such a row expects
    // the old file to survive.
    const auto fails = [](const char* call) { QTest::newRow(call) << QString::fromLatin1(call) << false; };
    fails("open Velorin.ini.lock.new");
    fails("write Velorin.ini.lock.new");
    fails("close Velorin.ini.lock.new");
    fails("link Velorin.ini.lock.new Velorin.ini.lock");
    fails("look Velorin.ini");
    fails("open Velorin.ini");
    fails("fstat Velorin.ini");
    fails("read Velorin.ini");
    fails("access Velorin.ini");
    fails("open Velorin.ini.tmp");
    fails("fchmod Velorin.ini.tmp");
    fails("write Velorin.ini.tmp");
    fails("fdatasync Velorin.ini.tmp");
    fails("close Velorin.ini.tmp");
    fails("rename Velorin.ini.tmp Velorin.ini");
    // Once the rename is done the new file is in place; the folder's sync only
    // makes it last through a power cut.
    QTest::newRow("fsync . (after the rename)") << QStringLiteral("fsync .") << true;
    // Looking for leftovers is no part of the save.
    QTest::newRow("list . (for leftovers)") << QStringLiteral("list .") << true;
}

void TestSettingsSave::aFailingPartWritesNothing() {
    QFETCH(QString, failing);
    QFETCH(bool, written);
    writeFile(Path(), kHandEdited);
    // The bytes alone could not tell an untouched file from an identical copy renamed over it; the
    // inode can.
    const ino_t inode = statOf(Path()).st_ino;
    files_->failing = failing;
    SettingsStore store = Store();
    int errors = 0;
    try {
        saveGridFont(store, {QStringLiteral("Arrus BT"), 14, 255, true, false});
    } catch (const WriteError& error) {
        ++errors;
        // No error number is set here, and the failure reads as the system's words for EIO.
        // canonicalFilePath() is empty for a file that does not exist, so the comparison also
        // needs the settings file to be still in place.
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unable to write to Velorin.ini.\nInput/output error: %1")
                                                       .arg(QFileInfo(Path()).canonicalFilePath()));
    }
    // Shows that the save really reached the failing call. Otherwise a call renamed in the store
    // would leave its row testing an ordinary save.
    QVERIFY2(files_->calls.contains(failing), qPrintable(files_->calls.join(QLatin1Char('\n'))));
    QCOMPARE(errors, written ? 0 : 1);
    if (!written) {
        QCOMPARE(readAll(Path()), kHandEdited);
        QCOMPARE(statOf(Path()).st_ino, inode);
    } else {
        // kHandEdited has no Negrita key, so finding it proves the new file is in place.
        QVERIFY(readAll(Path()).contains("Negrita=1"));
    }
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("Velorin.ini")});

    // The next save, with nothing failing, goes through.
    files_->failing.clear();
    // The same store is used again: a lock left held by the failed save would stop this one.
    saveGridFont(store, {QStringLiteral("Parade"), 12, 0, false, true});
    QCOMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QString()),
             QStringLiteral("Parade"));
    QCOMPARE(store.read().readFlag(QStringLiteral("Fuentes"), QStringLiteral("Italica"), false),
             true);
}

void TestSettingsSave::aRefusedEditWritesNoneOfTheSave() {
    writeFile(Path(), kHandEdited);
    SettingsStore store = Store();
    SettingsEdits edits;
    // The refused edit is third of four, with good ones on either side, so writing the edits up to
    // the bad one would show. Its line break would end the value early and turn the rest into a
    // line of its own.
    edits.text(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QStringLiteral("Arrus BT"))
        .number(QStringLiteral("Fuentes"), QStringLiteral("Tamanio"), 14)
        .text(QStringLiteral("Fuentes"), QStringLiteral("Nota"),
              QStringLiteral("two\nlines")) // cannot read back
        .flag(QStringLiteral("Fuentes"), QStringLiteral("Negrita"), true);
    QVERIFY_THROWS_EXCEPTION(WriteError, store.write(edits));
    QCOMPARE(readAll(Path()), kHandEdited);
    QCOMPARE(files_->calls, QStringList()); // refused before the file is touched
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsSave::aSaveThatChangesNothingWritesNothing() {
    SettingsStore store = Store();
    saveWindowState(store, true, 482, 399);
    // Counts the second save alone. It may still lock and read, as it has to read the file to
    // learn that nothing changes; what it may not do is make a temporary file or rename.
    files_->calls.clear();
    saveWindowState(store, true, 482, 399);
    QCOMPARE(files_->count(QStringLiteral("rename")), 0);
    QCOMPARE(files_->count(QStringLiteral("open Velorin.ini.tmp")), 0);
}

void TestSettingsSave::readOnlyFileIsLeftAloneEvenByRoot_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0444") << 0444;
    QTest::newRow("0400") << 0400;
    // Execute bits do not make a file writable: 0555 has no write bit for anyone, just like 0444.
    QTest::newRow("0555") << 0555;
}

// Root passes every access(2) check; the permission bits alone say read-only.
// (As root, this is the case that matters; CI runs as root.)
void TestSettingsSave::readOnlyFileIsLeftAloneEvenByRoot() {
    QFETCH(int, mode);
    writeFile(Path(), kHandEdited);
    // A rename needs write permission on the folder, not on the file it replaces, so the system
    // would let a save swap this file out. The refusal has to come from the store's own look at
    // the mode.
    QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), mode_t(mode)), 0);
    const ino_t inode = statOf(Path()).st_ino;
    SettingsStore store = Store();
    for (const Save save : {Save::Font, Save::Color, Save::Close})
        QVERIFY_THROWS_EXCEPTION(WriteError, run(save, store));
    QCOMPARE(readAll(Path()), kHandEdited);
    QCOMPARE(statOf(Path()).st_ino, inode);
    QCOMPARE(modeOf(Path()), mode);
    QCOMPARE(files_->count(QStringLiteral("rename")), 0);
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("Velorin.ini")});
}

void TestSettingsSave::existingFileKeepsItsMode_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0664, group-writable as its owner made it") << 0664;
    // 0200 lacks the owner's read bit, so the outcome depends on who runs the test.
    QTest::newRow("0200, write-only") << 0200;
}

void TestSettingsSave::existingFileKeepsItsMode() {
    QFETCH(int, mode);
    // With no mask to strip bits, the new file's mode is what the save itself gave it. Under 022,
    // 0664 could come out as 0644, and a mode set too wide could be hidden.
    const Umask umask(0);
    writeFile(Path(), kHandEdited);
    QCOMPARE(::chmod(QFile::encodeName(Path()).constData(), mode_t(mode)), 0);
    SettingsStore store = Store();
    // A file its user may not read is none to rewrite, unless the user is root.
    if ((mode & 0400) == 0 && ::geteuid() != 0) {
        // Only the 0200 row comes here, as 0200 & 0400 is 0. The text is not compared, because
        // this user cannot read it; the mode is still checked below.
        QVERIFY_THROWS_EXCEPTION(WriteError, saveGridColor(store, 65280));
    } else {
        saveGridColor(store, 65280);
        QCOMPARE(readAll(Path()), kHandEdited + "\r\n[Color]\r\ncolor=65280\r\n");
    }
    QCOMPARE(modeOf(Path()), mode);
}

void TestSettingsSave::newFileIsNeverGroupOrWorldWritable_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    // The expected mode is 0644 less the mask: 0644 & ~077 is 0600, while 002 and 000 take nothing
    // away. A mask that would allow group writing does not bring it about.
    QTest::newRow("umask 022") << 022 << 0644;
    QTest::newRow("umask 002") << 002 << 0644;
    QTest::newRow("umask 000") << 000 << 0644;
    QTest::newRow("umask 077") << 077 << 0600;
}

void TestSettingsSave::newFileIsNeverGroupOrWorldWritable() {
    QFETCH(int, umask);
    QFETCH(int, mode);
    // The braces matter: with parentheses this line would declare a function taking a mode_t named
    // umask, and the mask would never be set.
    const Umask mask{mode_t(umask)};
    SettingsStore store = Store();
    saveWindowState(store, true, 482, 399);
    QCOMPARE(modeOf(Path()), mode);
}

// Folders made for the file are private to their owner, whatever the umask.
void TestSettingsSave::newFoldersArePrivate() {
    const Umask mask(0);
    // Neither level exists yet, so the save has to make both, and both modes are checked.
    const QString folder = dir_->filePath(QStringLiteral("config/velorin"));
    SettingsStore store = storeIn(folder, files_);
    saveGridColor(store, 255);
    QCOMPARE(modeOf(dir_->filePath(QStringLiteral("config"))), 0700);
    QCOMPARE(modeOf(folder), 0700);
    QCOMPARE(readAll(folder + QStringLiteral("/Velorin.ini")), QByteArray("[Color]\ncolor=255\n"));
}

void TestSettingsSave::linksAreWrittenThroughAndLockedAtTheirTarget_data() {
    QTest::addColumn<QStringList>("links");  // "name -> target", made in order
    QTest::addColumn<QByteArray>("before");  // the target's text; "<none>": no target
    QTest::addColumn<QString>("target");     // the file written, relative to the folder
    // A relative target counts from the folder its link is in: Velorin.ini leads to
    // dotfiles/second.ini, whose real/Velorin.ini is then dotfiles/real/Velorin.ini.
    const QStringList chain = {QStringLiteral("dotfiles/second.ini -> real/Velorin.ini"),
                               QStringLiteral("Velorin.ini -> dotfiles/second.ini")};
    QTest::newRow("link to a file") << QStringList{QStringLiteral("Velorin.ini -> dotfiles/Velorin.ini")}
                                    << QByteArray("[Color]\ncolor=1\n") << QStringLiteral("dotfiles/Velorin.ini");
    QTest::newRow("link to a link to a file") << chain << QByteArray("[Color]\ncolor=1\n")
                                              << QStringLiteral("dotfiles/real/Velorin.ini");
    QTest::newRow("dangling link") << QStringList{QStringLiteral("Velorin.ini -> dotfiles/Velorin.ini")}
                                   << QByteArray("<none>") << QStringLiteral("dotfiles/Velorin.ini");
    QTest::newRow("dangling chain") << chain << QByteArray("<none>") << QStringLiteral("dotfiles/real/Velorin.ini");
}

void TestSettingsSave::linksAreWrittenThroughAndLockedAtTheirTarget() {
    QFETCH(QStringList, links);
    QFETCH(QByteArray, before);
    QFETCH(QString, target);
    const QDir dir(dir_->path());
    // Makes both levels for every row, so a dangling link lacks its file but not the file's
    // folder.
    QVERIFY(dir.mkpath(QStringLiteral("dotfiles/real")));
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        // The target is passed as written, which keeps the link relative; only the link's own name
        // is made absolute.
        QCOMPARE(::symlink(QFile::encodeName(parts[1]).constData(),
                           QFile::encodeName(dir.filePath(parts[0])).constData()), 0);
    }
    if (before != "<none>")
        writeFile(dir.filePath(target), before);
    SettingsStore store = Store();
    saveGridColor(store, 255);

    QCOMPARE(readAll(dir.filePath(target)), QByteArray("[Color]\ncolor=255\n"));
    // A rename onto the link's name would have put a plain file in its place and left the target
    // with its old text.
    for (const QString& link : links)
        QVERIFY(QFileInfo(dir.filePath(link.split(QStringLiteral(" -> "))[0])).isSymLink());
    // The lock and the temporary file are the target's, beside it, and gone.
    QCOMPARE(files_->calls.count(QStringLiteral("link %1.lock.new %1.lock").arg(target)), 1);
    QCOMPARE(files_->calls.filter(QStringLiteral("rename ")),
             QStringList{QStringLiteral("rename %1.tmp %1").arg(target)});
    const QString targetFolder = QFileInfo(dir.filePath(target)).absolutePath();
    // Lists files only, because dotfiles also holds the folder real when the target lies directly
    // in it.
    QCOMPARE(QDir(targetFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Velorin.ini")});
    // A lock beside the link would be missed by a copy that reaches the same file by another path.
    QVERIFY(!QFileInfo::exists(Path() + QStringLiteral(".lock")));
}

// Each link leads to the other, so following them never reaches a file. The save must give up with
// an error and leave both links, with no lock or temporary file beside them.
void TestSettingsSave::linkLoopIsRefused() {
    QCOMPARE(::symlink("loop.ini", QFile::encodeName(Path()).constData()), 0);
    QCOMPARE(::symlink("Velorin.ini", QFile::encodeName(dir_->filePath(QStringLiteral("loop.ini"))).constData()), 0);
    SettingsStore store = Store();
    QVERIFY_THROWS_EXCEPTION(WriteError, saveGridColor(store, 255));
    QCOMPARE(entries(dir_->path()),
             (QStringList{QStringLiteral("Velorin.ini"), QStringLiteral("loop.ini")}));
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSettingsSave)
#include "tst_settings_save.moc"
