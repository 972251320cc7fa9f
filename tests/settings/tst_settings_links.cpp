// Where a save goes and what it trusts: links resolved by the kernel as dotfile
// managers make them, links and leftovers that others plant in a shared folder,
// what is not a regular file put in the file's place between its open and its
// read, what the replace keeps of the old file (ACL, attributes, group), one read
// per load, and a folder name that is not UTF-8. A save that throws where none
// should fails its test and no more: the other user made for the run is still
// removed at the end.
#include "settings/settings_store.h"
#include "settings/window_settings.h"
#include "tests/settings/file_text.h"
#include "tests/settings/settings_writes.h"
#include "tests/settings/watched_files.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace velorin;
using namespace velorin::testing;

namespace {

const QString kHelper = QStringLiteral(VELORIN_FAULT_HELPER);

QByteArray bytesOf(const QString& path) {
    return QFile::encodeName(path);
}

struct stat lstatOf(const QString& path) {
    struct stat status {};
    ::lstat(bytesOf(path).constData(), &status);
    return status;
}

// Makes the links "name -> target" under `root`, in order.
void makeLinks(const QString& root, const QStringList& links) {
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral(" -> "));
        QCOMPARE(::symlink(bytesOf(parts[1]).constData(),
                           bytesOf(root + QLatin1Char('/') + parts[0]).constData()),
                 0);
    }
}

// Everything under `root`, links not followed, one line each: "d name", "f name"
// (with its text), "l name -> target", "p name" (FIFO), "s name" (socket).
QStringList tree(const QString& root) {
    QStringList tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.sliced(root.size() + 1);
        const struct stat status = lstatOf(path);
        if (S_ISLNK(status.st_mode)) {
            char target[4096] = {};
            const ssize_t size = ::readlink(bytesOf(path).constData(), target, sizeof target - 1);
            tree << QStringLiteral("l %1 -> %2").arg(name, QFile::decodeName(QByteArray(target, size > 0 ? size : 0)));
        }
        else if (S_ISDIR(status.st_mode))
            tree << QStringLiteral("d ") + name;
        else if (S_ISFIFO(status.st_mode))
            tree << QStringLiteral("p ") + name;
        else if (S_ISSOCK(status.st_mode))
            tree << QStringLiteral("s ") + name;
        else
            tree << QStringLiteral("f %1: %2").arg(name, QString::fromUtf8(readAll(path)));
    }
    tree.sort();
    return tree;
}

// A file layer that opens something else in the file's place when the file is
// opened for reading: the file was a regular one when a checker looked, and the
// thing read is not.
class SwappedFiles : public WatchedFiles {
public:
    using WatchedFiles::WatchedFiles;
    QByteArray swapIn;        // opened instead of "Velorin.ini"
    bool saysRegular = false; // its fstat says "a regular file of 10 bytes"

    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        if (QByteArrayView(path) != "Velorin.ini" || (flags & O_ACCMODE) != O_RDONLY || swapIn.isEmpty())
            return WatchedFiles::openAt(folder, path, flags, mode);
        swapped_ = WatchedFiles::openAt(AT_FDCWD, swapIn, flags, mode);
        return swapped_;
    }
    int fstat(int fd, struct stat* status) override {
        const int result = WatchedFiles::fstat(fd, status);
        if (result == 0 && saysRegular && fd == swapped_) {
            status->st_mode = S_IFREG | 0644;
            status->st_size = 10;
        }
        return result;
    }

private:
    int swapped_ = -1;
};

// A file layer that puts another copy's save in place right after the load's
// first open of the file: whatever the load reads later comes from the new file.
class SavedMeanwhileFiles : public WatchedFiles {
public:
    SavedMeanwhileFiles(const QString& folder, QByteArray newText)
        : WatchedFiles(folder), folder_(folder), newText_(std::move(newText)) {}
    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        const int fd = WatchedFiles::openAt(folder, path, flags, mode);
        // The read's open, not a look at the name (O_PATH).
        if (QByteArrayView(path) == "Velorin.ini" && (flags & O_PATH) == 0 && !saved_) {
            saved_ = true;
            const QString other = folder_ + QStringLiteral("/other.tmp");
            writeFile(other, newText_);
            ::rename(bytesOf(other).constData(),
                     bytesOf(folder_ + QStringLiteral("/Velorin.ini")).constData());
        }
        return fd;
    }

private:
    QString folder_;
    QByteArray newText_;
    bool saved_ = false;
};

const QByteArray kOldText = "[Fuentes]\nFuente=Parade\nTamanio=12\nNegrita=1\nItalica=0\n"
                            "[Color]\nColor=255\n[Opciones]\nLogotipo=0\nAltoVentana=420\nAnchoVentana=520\n";

// Says that links and the old temporary file belong to another user, and the
// folder to whom the test says; swaps a name for a link after its first look.
class OwnedFiles : public WatchedFiles {
public:
    using WatchedFiles::WatchedFiles;
    std::optional<uid_t> linkOwner;   // of every link
    std::optional<uid_t> folderOwner; // of every folder
    std::optional<uid_t> tmpOwner;    // of "Velorin.ini.tmp"
    std::function<void()> afterLook;  // once, after the first O_PATH open of "Velorin.ini"

    int fstat(int fd, struct stat* status) override {
        const int result = WatchedFiles::fstat(fd, status);
        if (result == 0 && linkOwner && S_ISLNK(status->st_mode))
            status->st_uid = *linkOwner;
        if (result == 0 && folderOwner && S_ISDIR(status->st_mode))
            status->st_uid = *folderOwner;
        return result;
    }
    int fstatat(int folder, const char* path, struct stat* status, int flags) override {
        const int result = WatchedFiles::fstatat(folder, path, status, flags);
        if (result == 0 && tmpOwner && QByteArrayView(path) == "Velorin.ini.tmp")
            status->st_uid = *tmpOwner;
        return result;
    }
    int openAt(int folder, const char* path, int flags, mode_t mode) override {
        const int fd = WatchedFiles::openAt(folder, path, flags, mode);
        if (afterLook && (flags & O_PATH) != 0 && QByteArrayView(path) == "Velorin.ini")
            std::exchange(afterLook, nullptr)();
        return fd;
    }
};

bool hasTool(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput() + process.readAllStandardError();
}

} // namespace

class TestSettingsLinks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void linksLeadWhereTheKernelLeads_data();
    void linksLeadWhereTheKernelLeads();
    void linksPlantedInASharedFolderAreRefused_data();
    void linksPlantedInASharedFolderAreRefused();
    void strayLockOrTemporaryFile_data();
    void strayLockOrTemporaryFile();
    void whatIsNotARegularFileIsNeverRead_data();
    void whatIsNotARegularFileIsNeverRead();
    void replaceKeepsTheAclAndAttributes();
    void groupThatCannotBeKeptGetsNothing_data();
    void groupThatCannotBeKeptGetsNothing();
    void whoseLinkIsFollowed_data();
    void whoseLinkIsFollowed();
    void chainOfLinksAsTheKernelAllows_data();
    void chainOfLinksAsTheKernelAllows();
    void fileOverTheLimitIsNeverRead();
    void fileSwappedForALinkAfterItsLookIsNotFollowed();
    void anotherUsersOldTemporaryFileIsInTheWay();
    void loadOpensTheFileOnce();
    void loadTakesEveryKeyFromOneRead();
    void folderNameThatIsNotUtf8();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString Root() const { return dir_->path(); }
    // Another user, made for this run by root; empty when there is none.
    QString otherUser_;
    uid_t otherUid_ = 0;
    gid_t otherGid_ = 0;
};

void TestSettingsLinks::initTestCase() {
    if (::geteuid() != 0 || !hasTool("useradd"))
        return;
    // Users an earlier run could not remove (it was killed): theirs is the PID
    // in the name, and that process is gone.
    QFile accounts(QStringLiteral("/etc/passwd"));
    if (hasTool("userdel") && accounts.open(QIODevice::ReadOnly)) {
        static const QRegularExpression ours(QStringLiteral("^velorin-t([0-9]+):"), QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& match : ours.globalMatch(QString::fromUtf8(accounts.readAll()))) {
            if (!QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1)))
                run(QStandardPaths::findExecutable(QStringLiteral("userdel")),
                    {QStringLiteral("velorin-t") + match.captured(1)});
        }
    }
    const QString name = QStringLiteral("velorin-t%1").arg(::getpid());
    int exitCode = -1;
    const QByteArray output =
        run(QStandardPaths::findExecutable(QStringLiteral("useradd")),
            {QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
             QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name},
            &exitCode);
    const passwd* account = ::getpwnam(name.toLatin1().constData());
    if (exitCode != 0 || account == nullptr) {
        qWarning("useradd failed: %s", output.constData());
        return;
    }
    otherUser_ = name;
    otherUid_ = account->pw_uid;
    otherGid_ = account->pw_gid;
}

void TestSettingsLinks::cleanupTestCase() {
    if (!otherUser_.isEmpty())
        run(QStandardPaths::findExecutable(QStringLiteral("userdel")), {otherUser_});
}

void TestSettingsLinks::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestSettingsLinks::linksLeadWhereTheKernelLeads_data() {
    QTest::addColumn<QStringList>("folders");   // made first
    QTest::addColumn<QStringList>("links");     // "name -> target"
    QTest::addColumn<QString>("target");        // the file the links lead to
    QTest::addColumn<QByteArray>("before");     // its text; "<none>": missing
    QTest::addColumn<bool>("written");          // false: refused, nothing made
    const QStringList stow = {QStringLiteral("home/.config -> ../real/cfg"),
                              QStringLiteral("real/cfg/Velorin.ini -> ../dot/Velorin.ini")};
    const QStringList folders = {QStringLiteral("home"), QStringLiteral("real/cfg"), QStringLiteral("real/dot")};
    // The settings folder is a relative link, and so is the file in it: "..", in
    // the file's link, is taken from where the folder's link leads, not from the
    // spelling "home/.config".
    QTest::newRow("Stow: a chain of relative links through a linked folder")
        << folders << stow << QStringLiteral("real/dot/Velorin.ini") << QByteArray("[Color]\ncolor=1\n") << true;
    QTest::newRow("Stow: the chain's file not made yet")
        << folders << stow << QStringLiteral("real/dot/Velorin.ini") << QByteArray("<none>") << true;
    QTest::newRow("a chain of three, relative and absolute")
        << folders
        << QStringList{QStringLiteral("home/.config -> ../real/cfg"),
                       QStringLiteral("real/cfg/Velorin.ini -> ../dot/link.ini"),
                       QStringLiteral("real/dot/link.ini -> %ROOT%/real/dot/Velorin.ini")}
        << QStringLiteral("real/dot/Velorin.ini") << QByteArray("[Color]\ncolor=1\n") << true;
    // No folder is made along a link's target.
    QTest::newRow("a link into a folder that does not exist")
        << folders
        << QStringList{QStringLiteral("home/.config -> ../real/cfg"),
                       QStringLiteral("real/cfg/Velorin.ini -> ../nowhere/new/Velorin.ini")}
        << QString() << QByteArray("<none>") << false;
    QTest::newRow("a settings folder that is a link to nowhere")
        << QStringList{QStringLiteral("home")} << QStringList{QStringLiteral("home/.config -> ../real/cfg")}
        << QString() << QByteArray("<none>") << false;
    QTest::newRow("a link that names a folder")
        << folders
        << QStringList{QStringLiteral("home/.config -> ../real/cfg"),
                       QStringLiteral("real/cfg/Velorin.ini -> ../dot/")}
        << QString() << QByteArray("<none>") << false;
}

void TestSettingsLinks::linksLeadWhereTheKernelLeads() {
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    QFETCH(bool, written);
    const QDir root(Root());
    for (const QString& folder : folders)
        QVERIFY(root.mkpath(folder));
    links.replaceInStrings(QStringLiteral("%ROOT%"), Root());
    makeLinks(Root(), links);
    if (before != "<none>")
        writeFile(root.filePath(target), before);
    const QStringList treeBefore = tree(Root());

    SettingsStore store = storeIn(root.filePath(QStringLiteral("home/.config")));
    const std::int32_t readColor =
        store.read().readNumber(QStringLiteral("Color"), QStringLiteral("Color"), 16579836);
    QCOMPARE(readColor, before == "<none>" ? 16579836 : 1);
    if (!written) {
        QVERIFY_THROWS_EXCEPTION(WriteError, saveGridColor(store, 255));
        QCOMPARE(tree(Root()), treeBefore);
        return;
    }
    QVERIFY_THROWS_NO_EXCEPTION(saveGridColor(store, 255));
    // The file read is the file written; the links stay, nothing else is made.
    QCOMPARE(readAll(root.filePath(target)), QByteArray("[Color]\ncolor=255\n"));
    QCOMPARE(store.read().readNumber(QStringLiteral("Color"), QStringLiteral("Color"), 0), 255);
    QStringList expected;
    for (const QString& entry : treeBefore)
        if (!entry.startsWith(QStringLiteral("f %1:").arg(target)))
            expected << entry;
    expected << QStringLiteral("f %1: [Color]\ncolor=255\n").arg(target);
    expected.sort();
    QCOMPARE(tree(Root()), expected);
}

void TestSettingsLinks::linksPlantedInASharedFolderAreRefused_data() {
    QTest::addColumn<QString>("planted");    // "name -> target", in the shared folder
    QTest::addColumn<bool>("others");        // planted by the other user, else by this one
    QTest::addColumn<QString>("inTheWay");   // the name the error gives; empty: none
    QTest::addColumn<bool>("written");
    // The target is root's own file, or a path in root's private folder.
    QTest::newRow("the file, a link to a private file")
        << QStringLiteral("Velorin.ini -> %PRIVATE%/important.conf") << true << QString() << false;
    QTest::newRow("the file, a link to a missing path")
        << QStringLiteral("Velorin.ini -> %PRIVATE%/new/folder/Velorin.ini") << true << QString() << false;
    QTest::newRow("the lock, a link to a missing file")
        << QStringLiteral("Velorin.ini.lock -> %PRIVATE%/nologin") << true << QStringLiteral("Velorin.ini.lock")
        << false;
    QTest::newRow("the temporary file, a link to a private file")
        << QStringLiteral("Velorin.ini.tmp -> %PRIVATE%/important.conf") << true << QStringLiteral("Velorin.ini.tmp")
        << false;
    // This user's own link in the shared folder is followed: it is the user's.
    QTest::newRow("the file, this user's own link")
        << QStringLiteral("Velorin.ini -> %PRIVATE%/mine.ini") << false << QString() << true;
}

// As a shared XDG_CONFIG_HOME (a sticky, world-writable folder) where another
// user put links; root runs the program with it.
void TestSettingsLinks::linksPlantedInASharedFolderAreRefused() {
    QFETCH(QString, planted);
    QFETCH(bool, others);
    QFETCH(QString, inTheWay);
    QFETCH(bool, written);
    if (::geteuid() != 0)
        QSKIP("needs root: links planted by another user are made with lchown(2), the user with useradd(8)");
    if (otherUser_.isEmpty())
        QSKIP("useradd could not make another user");
    const QDir root(Root());
    QVERIFY(root.mkdir(QStringLiteral("shared")) && root.mkdir(QStringLiteral("private")));
    const QString shared = root.filePath(QStringLiteral("shared"));
    const QString priv = root.filePath(QStringLiteral("private"));
    QCOMPARE(::chmod(bytesOf(shared).constData(), 01777), 0);
    QCOMPARE(::chmod(bytesOf(priv).constData(), 0700), 0);
    const QByteArray important = "secret=1\n";
    writeFile(priv + QStringLiteral("/important.conf"), important);
    QCOMPARE(::chmod(bytesOf(priv + QStringLiteral("/important.conf")).constData(), 0600), 0);
    planted.replace(QStringLiteral("%PRIVATE%"), priv);
    makeLinks(shared, {planted});
    const QString link = shared + QLatin1Char('/') + planted.split(QStringLiteral(" -> "))[0];
    if (others)
        QCOMPARE(::lchown(bytesOf(link).constData(), otherUid_, otherGid_), 0);
    const QStringList treeBefore = tree(Root());

    SettingsStore store = storeIn(shared);
    // Nothing is read through a link that is refused: it reads as missing.
    QCOMPARE(store.read().readText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"),
                                   QStringLiteral("Error")),
             QStringLiteral("Error"));
    if (written) {
        QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(priv + QStringLiteral("/mine.ini")),
                 QByteArray("[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n"));
        return;
    }
    try {
        saveWindowState(store, true, 482, 399);
        QFAIL("the save went through");
    } catch (const WriteError& error) {
        const QString expected = inTheWay.isEmpty()
                                     ? QStringLiteral("Unable to write to Velorin.ini.\nPermission denied: %1/Velorin.ini")
                                           .arg(shared)
                                     : QStringLiteral("Unable to write to Velorin.ini.\n%1/%2 is in the way")
                                           .arg(QDir(shared).canonicalPath(), inTheWay);
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }
    // Nothing written, nothing made, in the shared folder or where the link leads.
    QCOMPARE(tree(Root()), treeBefore);
    QCOMPARE(readAll(priv + QStringLiteral("/important.conf")), important);
}

void TestSettingsLinks::strayLockOrTemporaryFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inTheWay"); // else removed, and the save goes through
    for (const char* n : {"Velorin.ini.tmp", "Velorin.ini.lock"}) {
        const QString name = QLatin1String(n);
        QTest::addRow("%s, a plain file of this user's", n) << name << QStringLiteral("file") << false;
        QTest::addRow("%s, a folder", n) << name << QStringLiteral("folder") << true;
        QTest::addRow("%s, a socket", n) << name << QStringLiteral("socket") << true;
        QTest::addRow("%s, a FIFO", n) << name << QStringLiteral("fifo") << true;
        QTest::addRow("%s, a link loop", n) << name << QStringLiteral("loop") << true;
        QTest::addRow("%s, a link to nowhere", n) << name << QStringLiteral("dangling") << true;
    }
}

// What a killed writer or a stranger left where the lock or the temporary file
// goes: a plain file of this user's is taken over (a lock once it is stale); anything else stops the save
// with an error that names it, and is left as it is.
void TestSettingsLinks::strayLockOrTemporaryFile() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, inTheWay);
    const QString path = Root() + QLatin1Char('/') + name;
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    int listener = -1;
    if (kind == QLatin1String("file")) {
        // Left a while ago: a lock that does not name its maker (an earlier
        // version's) is waited for until it is older than the stale bound.
        writeFile(path, "left by a killed writer");
        const struct timespec longAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, bytesOf(path).constData(), longAgo, AT_SYMLINK_NOFOLLOW), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(bytesOf(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("socket")) {
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = bytesOf(path);
        QVERIFY(size_t(bytes.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else if (kind == QLatin1String("loop")) {
        makeLinks(Root(), {name + QStringLiteral(" -> ") + name});
    } else {
        makeLinks(Root(), {name + QStringLiteral(" -> missing/file")});
    }
    const QStringList treeBefore = tree(Root());
    SettingsStore store = storeIn(Root());
    if (inTheWay) {
        try {
            saveWindowState(store, true, 482, 399);
            QFAIL("the save went through");
        } catch (const WriteError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Unable to write to Velorin.ini.\n%1/%2 is in the way")
                         .arg(QDir(Root()).canonicalPath(), name));
        }
        QCOMPARE(tree(Root()), treeBefore);
    } else {
        QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(ini), QByteArray("[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n"));
        QCOMPARE(tree(Root()),
                 QStringList{QStringLiteral("f Velorin.ini: [Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n")});
    }
    if (listener >= 0)
        ::close(listener);
}

void TestSettingsLinks::whatIsNotARegularFileIsNeverRead_data() {
    QTest::addColumn<QString>("swapIn");
    QTest::addColumn<bool>("saysRegular");
    QTest::newRow("a FIFO, which would wait for a writer for ever") << QStringLiteral("fifo") << false;
    QTest::newRow("/dev/zero, which never ends") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("/dev/zero that says it is a small regular file") << QStringLiteral("/dev/zero") << true;
}

// The file is a plain settings file when it is looked at; what the open gets is
// not. The load finds defaults at once, and the save leaves the file alone.
void TestSettingsLinks::whatIsNotARegularFileIsNeverRead() {
    QFETCH(QString, swapIn);
    QFETCH(bool, saysRegular);
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    const QByteArray before = "[Opciones]\nLogotipo=0\nAltoVentana=500\n";
    writeFile(ini, before);
    auto files = std::make_shared<SwappedFiles>(Root());
    if (swapIn == QLatin1String("fifo")) {
        swapIn = Root() + QStringLiteral("/fifo");
        QCOMPARE(::mkfifo(bytesOf(swapIn).constData(), 0644), 0);
    }
    files->swapIn = bytesOf(swapIn);
    files->saysRegular = saysRegular;
    SettingsStore store = storeIn(Root(), files);
    const WindowSettings read = loadWindowSettings(store);
    QCOMPARE(read.logoShown, true);
    QCOMPARE(read.height, 399);
    QCOMPARE(read.font.face, QStringLiteral("Error"));
    QVERIFY_THROWS_EXCEPTION(WriteError, saveWindowState(store, true, 482, 399));
    QCOMPARE(readAll(ini), before);
}

// setfacl -m u:nobody:rw on a 0600 file: the group's permission bits are now the
// ACL's mask (rw). The save keeps the ACL, so the group gains nothing, and keeps
// an extended attribute of the user's.
void TestSettingsLinks::replaceKeepsTheAclAndAttributes() {
    if (!hasTool("setfacl") || !hasTool("getfacl"))
        QSKIP("needs setfacl and getfacl (the acl package)");
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    QCOMPARE(::chmod(bytesOf(ini).constData(), 0600), 0);
    int exitCode = -1;
    const QByteArray output =
        run(QStandardPaths::findExecutable(QStringLiteral("setfacl")),
            {QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), ini}, &exitCode);
    if (exitCode != 0)
        QSKIP(qPrintable(QStringLiteral("this file system takes no ACL: ") + QString::fromLocal8Bit(output)));
    const bool userAttribute =
        ::setxattr(bytesOf(ini).constData(), "user.velorin.note", "kept", 4, 0) == 0;
    const QStringList getfacl = {QStringLiteral("--omit-header"), QStringLiteral("--numeric"), ini};
    const QByteArray aclBefore =
        run(QStandardPaths::findExecutable(QStringLiteral("getfacl")), getfacl);
    QVERIFY(aclBefore.contains("user:65534:rw-"));
    const struct stat was = lstatOf(ini);
    QCOMPARE(int(was.st_mode & 07777), 0660); // the mask shows as the group's bits

    SettingsStore store = storeIn(Root());
    QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, true, 482, 399));
    const struct stat now = lstatOf(ini);
    QVERIFY(now.st_ino != was.st_ino); // replaced
    QCOMPARE(run(QStandardPaths::findExecutable(QStringLiteral("getfacl")), getfacl), aclBefore);
    QCOMPARE(int(now.st_mode & 07777), 0660);
    QCOMPARE(now.st_uid, was.st_uid);
    QCOMPARE(now.st_gid, was.st_gid);
    if (userAttribute) {
        char value[16] = {};
        QCOMPARE(::getxattr(bytesOf(ini).constData(), "user.velorin.note", value, sizeof value),
                 ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
}

void TestSettingsLinks::groupThatCannotBeKeptGetsNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0666") << 0666;
    QTest::newRow("02666, set-group-ID") << 02666;
    QTest::newRow("06666, set-user-ID and set-group-ID") << 06666;
}

// Another user (nobody) may write root's file through its group-and-other
// permission bits, but cannot give the new file root's owner or group: the new
// file gives its own group (nobody's) nothing, rather than the old file's group
// bits, and has no set-ID bit.
void TestSettingsLinks::groupThatCannotBeKeptGetsNothing() {
    QFETCH(int, mode);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        QSKIP("needs root and setpriv: the writer is another user");
    QVERIFY(QFile::setPermissions(Root(), QFileDevice::Permissions(0x7755)));
    const QString helper = Root() + QStringLiteral("/helper");
    QVERIFY(QFile::copy(kHelper, helper));
    const QString folder = Root() + QStringLiteral("/config");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(bytesOf(folder).constData(), 0777), 0);
    const QString ini = folder + QStringLiteral("/Velorin.ini");
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    QCOMPARE(::chmod(bytesOf(ini).constData(), mode_t(mode)), 0);
    QCOMPARE(int(lstatOf(ini).st_mode & 07777), mode);
    int exitCode = -1;
    const QByteArray output = run(setpriv,
                                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--"), helper,
                                   QStringLiteral("write"), folder, QStringLiteral("Opciones"),
                                   QStringLiteral("Logotipo"), QStringLiteral("1")},
                                  &exitCode);
    QVERIFY2(exitCode == 0, output.constData());
    QCOMPARE(readAll(ini), QByteArray("[Opciones]\nLogotipo=1\n"));
    const struct stat now = lstatOf(ini);
    QCOMPARE(now.st_uid, uid_t(65534));
    QCOMPARE(int(now.st_mode & 07777), 0606);
}

// One open of the file per load, counted by the kernel (inotify).
void TestSettingsLinks::loadOpensTheFileOnce() {
    writeFile(Root() + QStringLiteral("/Velorin.ini"), kOldText);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) // the user's inotify instances are all taken (EMFILE), say
        QSKIP(qPrintable(QStringLiteral("no inotify instance to count the opens with: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    if (::inotify_add_watch(watch, bytesOf(Root()).constData(), IN_OPEN) < 0) {
        const int error = errno;
        ::close(watch);
        QSKIP(qPrintable(QStringLiteral("no inotify watch to count the opens with: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(error)))));
    }
    const WindowSettings once = loadWindowSettings(storeIn(Root()));
    alignas(inotify_event) char events[8192];
    int opens = 0;
    for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && QByteArray(event->name) == "Velorin.ini")
                ++opens;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    QCOMPARE(opens, 1);
    QCOMPARE(once.font.face, QStringLiteral("Parade"));
}

// Every key from one read, even when another copy saves in between.
void TestSettingsLinks::loadTakesEveryKeyFromOneRead() {
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    writeFile(ini, kOldText);
    const QByteArray newText = "[Fuentes]\nFuente=Palatia\nTamanio=20\nNegrita=0\nItalica=1\n"
                               "[Color]\nColor=65280\n[Opciones]\nLogotipo=1\nAltoVentana=300\nAnchoVentana=300\n";
    const WindowSettings read = loadWindowSettings(storeIn(Root(), std::make_shared<SavedMeanwhileFiles>(Root(), newText)));
    QCOMPARE(read.font.face, QStringLiteral("Parade"));
    QCOMPARE(read.font.points, 12);
    QCOMPARE(read.font.bold, true);
    QCOMPARE(read.font.italic, false);
    QCOMPARE(read.gridColor, 255);
    QCOMPARE(read.logoShown, false);
    QCOMPARE(read.height, 420);
    QCOMPARE(read.width, 520);
    QCOMPARE(readAll(ini), newText); // the other copy's save did happen
}

void TestSettingsLinks::whoseLinkIsFollowed_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("linkOwner"); // "other", "folder's owner" or "mine"
    QTest::addColumn<bool>("followed");
    // Only the folder's owner or root could have put a link in a private folder.
    QTest::newRow("a private folder (0755), another user's link") << 0755 << QStringLiteral("other") << true;
    QTest::newRow("a world-writable folder (0777), another user's link") << 0777 << QStringLiteral("other") << false;
    QTest::newRow("a sticky folder (01755), another user's link") << 01755 << QStringLiteral("other") << false;
    QTest::newRow("a sticky world-writable folder (01777), another user's link")
        << 01777 << QStringLiteral("other") << false;
    QTest::newRow("a sticky world-writable folder, the folder owner's link")
        << 01777 << QStringLiteral("folder's owner") << true;
    QTest::newRow("a world-writable folder, the folder owner's link") << 0777 << QStringLiteral("folder's owner") << true;
    QTest::newRow("a sticky world-writable folder, this user's link") << 01777 << QStringLiteral("mine") << true;
}

// The rule of the kernel's protected_symlinks, made stricter: in a folder where
// others may put a link, one that is neither this user's nor the folder owner's
// is refused. Owners as the file layer reports them.
void TestSettingsLinks::whoseLinkIsFollowed() {
    QFETCH(int, folderMode);
    QFETCH(QString, linkOwner);
    QFETCH(bool, followed);
    const QString shared = Root() + QStringLiteral("/shared");
    QVERIFY(QDir().mkdir(shared));
    writeFile(Root() + QStringLiteral("/mine.ini"), "[Opciones]\nLogotipo=0\n");
    makeLinks(shared, {QStringLiteral("Velorin.ini -> ../mine.ini")});
    QCOMPARE(::chmod(bytesOf(shared).constData(), mode_t(folderMode)), 0);
    const auto files = std::make_shared<OwnedFiles>(Root());
    const uid_t other = ::geteuid() + 4242;
    files->folderOwner = other + 1; // the folder is not this user's
    files->linkOwner = linkOwner == QLatin1String("mine")             ? ::geteuid()
                       : linkOwner == QLatin1String("folder's owner") ? other + 1
                                                                      : other;
    SettingsStore store = storeIn(shared, files);
    const QString face =
        store.read().readText(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), QStringLiteral("refused"));
    QCOMPARE(face, followed ? QStringLiteral("0") : QStringLiteral("refused"));
    if (followed) {
        QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(Root() + QStringLiteral("/mine.ini")),
                 QByteArray("[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n"));
    } else {
        QVERIFY_THROWS_EXCEPTION(WriteError, saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(Root() + QStringLiteral("/mine.ini")), QByteArray("[Opciones]\nLogotipo=0\n"));
    }
    QVERIFY(QFileInfo(shared + QStringLiteral("/Velorin.ini")).isSymLink());
}

void TestSettingsLinks::chainOfLinksAsTheKernelAllows_data() {
    QTest::addColumn<int>("links");
    QTest::newRow("1") << 1;
    QTest::newRow("40, open(2)'s limit") << 40;
    QTest::newRow("41") << 41;
}

// "Velorin.ini" -> l2 -> ... -> the file: followed as far as open(2) follows.
void TestSettingsLinks::chainOfLinksAsTheKernelAllows() {
    QFETCH(int, links);
    writeFile(Root() + QStringLiteral("/file.ini"), "[Opciones]\nLogotipo=0\n");
    QStringList chain;
    for (int i = 1; i <= links; ++i) {
        const QString name = i == 1 ? QStringLiteral("Velorin.ini") : QStringLiteral("l%1").arg(i);
        const QString target = i == links ? QStringLiteral("file.ini") : QStringLiteral("l%1").arg(i + 1);
        chain << name + QStringLiteral(" -> ") + target;
    }
    makeLinks(Root(), chain);
    const bool kernelFollows = ::access(bytesOf(Root() + QStringLiteral("/Velorin.ini")).constData(), R_OK) == 0;
    QCOMPARE(kernelFollows, links <= 40);
    SettingsStore store = storeIn(Root());
    QCOMPARE(store.read().readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true), !kernelFollows);
    if (kernelFollows) {
        QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(Root() + QStringLiteral("/file.ini")),
                 QByteArray("[Opciones]\nLogotipo=1\nAnchoVentana=482\nAltoVentana=399\n"));
    } else {
        QVERIFY_THROWS_EXCEPTION(WriteError, saveWindowState(store, true, 482, 399));
        QCOMPARE(readAll(Root() + QStringLiteral("/file.ini")), QByteArray("[Opciones]\nLogotipo=0\n"));
    }
}

// A file over 16 MiB is none the program wrote: not a byte of it is read, by a
// load or by a save, and the save leaves it as it is.
void TestSettingsLinks::fileOverTheLimitIsNeverRead() {
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("[Opciones]\nLogotipo=0\n") > 0);
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }
    const auto files = std::make_shared<WatchedFiles>(Root());
    SettingsStore store = storeIn(Root(), files);
    QCOMPARE(store.read().readFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true), true);
    try {
        saveWindowState(store, true, 482, 399);
        QFAIL("saved");
    } catch (const WriteError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Unable to write to Velorin.ini.\n%1/Velorin.ini is too large").arg(QDir(Root()).canonicalPath()));
    }
    QCOMPARE(files->calls.count(QStringLiteral("read Velorin.ini")), 0);
    QCOMPARE(QFileInfo(ini).size(), 16 * 1024 * 1024 + 1);
}

// "Velorin.ini" looked at as a plain file, then swapped for a link before it is
// opened: the open does not follow it, so nothing the link leads to is read
// into the settings or copied into the new file.
void TestSettingsLinks::fileSwappedForALinkAfterItsLookIsNotFollowed() {
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    writeFile(Root() + QStringLiteral("/secret"), "[Opciones]\nSecret=42\n");
    makeLinks(Root(), {QStringLiteral("planted -> secret")});
    const auto files = std::make_shared<OwnedFiles>(Root());
    const auto swap = [this] {
        ::rename(bytesOf(Root() + QStringLiteral("/planted")).constData(),
                 bytesOf(Root() + QStringLiteral("/Velorin.ini")).constData());
    };
    files->afterLook = swap;
    SettingsStore store = storeIn(Root(), files);
    QCOMPARE(store.read().readNumber(QStringLiteral("Opciones"), QStringLiteral("Secret"), -1), -1);

    files->afterLook = swap; // a second time, for the save
    QVERIFY(QFile::remove(ini));
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    makeLinks(Root(), {QStringLiteral("planted -> secret")});
    QVERIFY_THROWS_EXCEPTION(WriteError, saveWindowState(store, true, 482, 399));
    QVERIFY(QFileInfo(ini).isSymLink());
    QCOMPARE(readAll(Root() + QStringLiteral("/secret")), QByteArray("[Opciones]\nSecret=42\n"));
}

// In a private folder, a plain "Velorin.ini.tmp" of another user's (root put it
// there, say) is not this user's to remove: it is in the way, and stays.
void TestSettingsLinks::anotherUsersOldTemporaryFileIsInTheWay() {
    const QString ini = Root() + QStringLiteral("/Velorin.ini");
    const QString tmp = Root() + QStringLiteral("/Velorin.ini.tmp");
    writeFile(ini, "[Opciones]\nLogotipo=0\n");
    writeFile(tmp, "another user's");
    QCOMPARE(::chmod(bytesOf(Root()).constData(), 0700), 0);
    const auto files = std::make_shared<OwnedFiles>(Root());
    files->tmpOwner = ::geteuid() + 4242;
    SettingsStore store = storeIn(Root(), files);
    try {
        saveWindowState(store, true, 482, 399);
        QFAIL("saved");
    } catch (const WriteError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Unable to write to Velorin.ini.\n%1 is in the way").arg(QFileInfo(tmp).canonicalFilePath()));
    }
    QCOMPARE(readAll(tmp), QByteArray("another user's"));
    QCOMPARE(readAll(ini), QByteArray("[Opciones]\nLogotipo=0\n"));
}

// XDG_CONFIG_HOME=/…/caf\xE9 (Latin-1 bytes in a UTF-8 locale): the folder is
// that one, read and written as it is, and no other is made.
void TestSettingsLinks::folderNameThatIsNotUtf8() {
    const QByteArray folder = bytesOf(Root()) + "/caf\xE9";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const int fd = ::open((folder + "/Velorin.ini").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    const QByteArray text = "[Opciones]\nAltoVentana=420\n";
    QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
    ::close(fd);

    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder + "/");
    const QByteArray directory = defaultSettingsDirectory();
    SettingsStore store(QStringLiteral("Velorin.ini"));
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(directory, folder);
    QCOMPARE(store.filePath(), folder + "/Velorin.ini");
    QCOMPARE(loadWindowSettings(store).height, 420);
    QVERIFY_THROWS_NO_EXCEPTION(saveWindowState(store, false, 482, 399));

    char read[128] = {};
    const int again = ::open((folder + "/Velorin.ini").constData(), O_RDONLY);
    QVERIFY(again >= 0);
    const ssize_t size = ::read(again, read, sizeof read - 1);
    ::close(again);
    QCOMPARE(QByteArray(read, size > 0 ? size : 0), QByteArray("[Opciones]\nAltoVentana=399\nLogotipo=0\nAnchoVentana=482\n"));
    // One folder, one file in it: read by bytes, as Qt's listing decodes names.
    QStringList names;
    for (const QByteArray& at : {bytesOf(Root()), folder}) {
        DIR* list = ::opendir(at.constData());
        QVERIFY(list != nullptr);
        while (const dirent* entry = ::readdir(list))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QString::fromLatin1(entry->d_name);
        ::closedir(list);
    }
    QCOMPARE(names, (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("Velorin.ini")}));
    QCOMPARE(::unlink((folder + "/Velorin.ini").constData()), 0);
    QCOMPARE(::rmdir(folder.constData()), 0);
}

QTEST_GUILESS_MAIN(TestSettingsLinks)
#include "tst_settings_links.moc"
