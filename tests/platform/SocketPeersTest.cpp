// sway's and hyprpaper's IPC sockets, with peers that speak the protocols byte for byte.

#include "platform/linux/HyprpaperWallpaperSetter.h"
#include "platform/linux/SwayWallpaperSetter.h"
#include "texts/WallpaperTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace vernoa {
namespace {

// A Unix socket server for one connection, in its own thread: `serve` gets the accepted
// descriptor.
class OneShotServer
{
public:
    // Binds and listens before returning, so a client connecting right after construction finds
    // the socket; the thread then accepts one client, runs serve on it and closes it.
    OneShotServer(const QString& path, std::function<void(int)> serve)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The zeroed address and a copy limit of sun_path minus one keep the path terminated.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        std::strncpy(addr.sun_path, p.constData(), sizeof addr.sun_path - 1);
        ::unlink(p.constData()); // as the real servers do: a stale socket file is replaced
        // ok() is true only when socket, bind and listen all succeeded; otherwise no thread is
        // started.
        m_ok = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               ::listen(m_fd, 1) == 0;
        if (m_ok) {
            m_thread = std::thread([this, serve] {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client >= 0) {
                    serve(client);
                    ::close(client);
                }
            });
        }
    }
    // Shutting down the listening socket wakes an accept() still waiting when no client came, so
    // join() returns. The tests end this object's scope before reading what serve stored, so the
    // thread has finished writing it.
    ~OneShotServer()
    {
        if (m_thread.joinable()) {
            ::shutdown(m_fd, SHUT_RDWR);
            m_thread.join();
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
};

// Keeps reading until exactly size bytes have arrived, moving past each partial read; end of
// stream or an error before that returns false.
bool readAll(int fd, char* into, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, into, size);
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

// An i3 IPC frame: the 6-byte magic, then the payload length and the message type as 4 bytes each
// in host byte order, then the payload; a 10-byte payload gives 6 + 4 + 4 + 10 = 24 bytes.
QByteArray i3Frame(quint32 type, const QByteArray& payload)
{
    QByteArray out("i3-ipc");
    const quint32 length = quint32(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    return out + payload;
}

// sway's side: reads one message, answers with `reply` as a RUN_COMMAND result.
std::function<void(int)> swayPeer(QByteArray* received, QByteArray reply)
{
    // The 14-byte header holds the length at offset 6 and the type at offset 10; received keeps
    // the whole frame so the test can compare it byte for byte.
    return [received, reply](int fd) {
        char header[14];
        if (!readAll(fd, header, sizeof header))
            return;
        quint32 length = 0;
        std::memcpy(&length, header + 6, 4);
        QByteArray payload(qsizetype(length), '\0');
        if (!readAll(fd, payload.data(), length))
            return;
        *received = QByteArray(header, sizeof header) + payload;
        const QByteArray answer = i3Frame(0, reply);
        (void)!::write(fd, answer.constData(), size_t(answer.size()));
    };
}

TEST(SwayIpc, SendsOneRunCommandAndReadsTheResult)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path holds an apostrophe, a shell-style $(x) and non-ASCII text, characters the
    // background command has to carry through its quoting.
    const QString image = dir.filePath(QStringLiteral("it's $(x) 壁紙/WallPaper.bmp"));
    struct Row
    {
        QByteArray reply;
        WallpaperOutcome expected;
        const char* reasonPart;
    };
    // An empty reasonPart is contained in any text, so the first and third rows check only the
    // outcome; "not json" must still fail.
    const Row rows[] = {
        {R"([{"success":true}])", WallpaperOutcome::Applied, ""},
        {R"([{"success":false,"parse_error":false,"error":"Invalid output"}])",
         WallpaperOutcome::Failed, "Invalid output"},
        {"not json", WallpaperOutcome::Failed, ""},
    };
    int n = 0;
    for (const Row& row : rows) {
        // A fresh socket name per row, so each server binds its own file.
        const QString socket = dir.filePath(QStringLiteral("sway-ipc.%1.sock").arg(n++));
        QByteArray received;
        WallpaperResult result;
        {
            OneShotServer server(socket, swayPeer(&received, row.reply));
            ASSERT_TRUE(server.ok());
            SwayWallpaperSetter setter(socket);
            EXPECT_FALSE(setter.persistsAcrossRestart());
            result = applyAndWait(setter, image);
        }
        EXPECT_EQ(result.code, row.expected) << texts::wallpaperFailure(result).toStdString();
        EXPECT_TRUE(texts::wallpaperFailure(result).contains(QLatin1String(row.reasonPart)));
        // sway's result never counts as persistent when it applied.
        EXPECT_FALSE(result.persistent && result.ok());
        // The whole frame must be a type 0 message built from backgroundCommand(), with the quoted
        // path right after output * bg.
        EXPECT_EQ(received, i3Frame(0, SwayWallpaperSetter::backgroundCommand(image)));
        EXPECT_TRUE(received.mid(14).startsWith("output * bg \""));
    }
}

TEST(SwayIpc, EachOutputGetsItsOwnCanvasInOneMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WallpaperFiles files;
    files.primary = dir.filePath(QStringLiteral("WallPaper.bmp"));
    files.monitors = {{QStringLiteral("HEADLESS-1"), {0, 0, 1280, 720}, files.primary},
                      {QStringLiteral("HEADLESS-2"),
                       {1280, 0, 1600, 1200},
                       dir.filePath(QStringLiteral("WallPaper@HEADLESS-2.bmp"))}};
    files.spanned = dir.filePath(QStringLiteral("WallPaper-spanned.bmp"));
    struct Row
    {
        QByteArray reply;
        WallpaperOutcome expected;
        const char* reasonPart;
    };
    // One reply entry per output: a failure in the second entry fails the whole call, and its
    // error text reaches the reason.
    const Row rows[] = {
        {R"([{"success":true},{"success":true}])", WallpaperOutcome::Applied, ""},
        {R"([{"success":true},{"success":false,"error":"Unknown output"}])",
         WallpaperOutcome::Failed, "Unknown output"},
    };
    int n = 0;
    for (const Row& row : rows) {
        const QString socket = dir.filePath(QStringLiteral("sway-ipc.%1.sock").arg(n++));
        QByteArray received;
        WallpaperResult result;
        {
            OneShotServer server(socket, swayPeer(&received, row.reply));
            ASSERT_TRUE(server.ok());
            SwayWallpaperSetter setter(socket);
            setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
        }
        EXPECT_EQ(result.code, row.expected) << texts::wallpaperFailure(result).toStdString();
        EXPECT_TRUE(texts::wallpaperFailure(result).contains(QLatin1String(row.reasonPart)));
        // Both outputs' commands go in one frame, joined by ';', each with its own canvas path;
        // the spanned canvas is never sent.
        EXPECT_EQ(received,
                  i3Frame(0, SwayWallpaperSetter::backgroundCommand(files.primary,
                                                                    QStringLiteral("HEADLESS-1")) +
                                 ';' +
                                 SwayWallpaperSetter::backgroundCommand(
                                     files.monitors[1].path, QStringLiteral("HEADLESS-2"))));
        EXPECT_FALSE(received.contains("WallPaper-spanned"));
    }
}

// Commands in one frame are split at ';', so this output name would become a second command; the
// setter must refuse it, name it in the reason and send nothing.
TEST(SwayIpc, AnOutputNameSwayWouldMisreadIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("sway-ipc.sock"));
    WallpaperFiles files;
    files.primary = dir.filePath(QStringLiteral("WallPaper.bmp"));
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 800, 600}, files.primary},
                      {QStringLiteral("x;exec touch y"), {800, 0, 800, 600}, files.primary}};
    QByteArray received;
    WallpaperResult result;
    {
        OneShotServer server(socket, swayPeer(&received, R"([{"success":true}])"));
        ASSERT_TRUE(server.ok());
        SwayWallpaperSetter setter(socket);
        setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
    }
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(QLatin1String("x;exec touch y")));
    EXPECT_TRUE(received.isEmpty());
}

TEST(SwayIpc, APathWithALineFeedIsAFailureNamingItAndNothingIsSent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString socket = dir.filePath(QStringLiteral("sway-ipc.sock"));
    // A line feed in the path must fail before anything is sent, with the path in the reason.
    const QString image = dir.filePath(QStringLiteral("line\nbreak/WallPaper.bmp"));
    QByteArray received;
    WallpaperResult result;
    {
        OneShotServer server(socket, swayPeer(&received, R"([{"success":true}])"));
        ASSERT_TRUE(server.ok());
        SwayWallpaperSetter setter(socket);
        result = applyAndWait(setter, image);
    }
    EXPECT_EQ(result.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(result).contains(image));
    EXPECT_TRUE(received.isEmpty());
}

TEST(SwayIpc, NoSwayListeningIsAFailure)
{
    QTemporaryDir dir;
    // Nothing listens on this path, so connecting fails.
    SwayWallpaperSetter setter(dir.filePath(QStringLiteral("missing.sock")));
    EXPECT_EQ(applyAndWait(setter, QStringLiteral("/x/WallPaper.bmp")).code,
              WallpaperOutcome::Failed);
}

TEST(HyprpaperIpc, SendsReloadForEveryMonitorAndReadsTheReply)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The socket lives at <runtime>/hypr/<signature>/.hyprpaper.sock, so the setter is given only
    // the runtime directory and the signature.
    const QString signature = QStringLiteral("abc123_1700000000_42");
    const QString socketDir = runtime.filePath(QStringLiteral("hypr/") + signature);
    ASSERT_TRUE(QDir().mkpath(socketDir));
    const QString image = runtime.filePath(QStringLiteral("壁紙 #1/WallPaper.bmp"));

    struct Row
    {
        QByteArray reply;
        WallpaperOutcome expected;
    };
    const Row rows[] = {
        {"ok", WallpaperOutcome::Applied},
        {"wallpaper failed (not preloaded)", WallpaperOutcome::Failed},
    };
    // Each row gets a fresh server at the same path; binding again works because the constructor
    // unlinks the previous socket file.
    for (const Row& row : rows) {
        QByteArray received;
        WallpaperResult result;
        {
            // hyprpaper: one read() is the request; the reply; then the next request or EOF.
            OneShotServer server(socketDir + QStringLiteral("/.hyprpaper.sock"),
                                 [&received, reply = row.reply](int fd) {
                                     char buffer[1024];
                                     const ssize_t n = ::read(fd, buffer, sizeof buffer);
                                     if (n <= 0)
                                         return;
                                     received = QByteArray(buffer, n);
                                     (void)!::write(fd, reply.constData(), size_t(reply.size()));
                                     // Reads until the client closes, so the server does not close
                                     // the socket while the setter may still be reading the reply.
                                     while (::read(fd, buffer, sizeof buffer) > 0) {
                                     }
                                 });
            ASSERT_TRUE(server.ok());
            HyprpaperWallpaperSetter setter(runtime.path(), signature);
            EXPECT_FALSE(setter.persistsAcrossRestart());
            result = applyAndWait(setter, image);
        }
        EXPECT_EQ(result.code, row.expected) << texts::wallpaperFailure(result).toStdString();
        // A single picture is sent as "reload ," with an empty monitor before the comma, and the
        // expected request has the '#' of the path written twice.
        EXPECT_EQ(received, QByteArray("reload ,") + QFile::encodeName(runtime.path()) +
                                QByteArray("/\xe5\xa3\x81\xe7\xb4\x99 ##1/WallPaper.bmp"));
        if (!result.ok()) {
            // A failed reload passes hyprpaper's own reply text into the reason.
            EXPECT_TRUE(texts::wallpaperFailure(result).contains(QString::fromUtf8(row.reply)));
        }
    }
}

// hyprpaper's side: each read() is one request, answered with the next of `replies` ("ok"
// when they run out); the requests go to `received`.
std::function<void(int)> hyprpaperPeer(QList<QByteArray>* received, QList<QByteArray> replies)
{
    // The reply is picked before the request is appended, so the first request gets replies[0],
    // the second replies[1], and any later one "ok".
    return [received, replies](int fd) {
        char buffer[1024];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            const QByteArray reply =
                received->size() < replies.size() ? replies[received->size()] : "ok";
            received->append(QByteArray(buffer, n));
            (void)!::write(fd, reply.constData(), size_t(reply.size()));
        }
    };
}

TEST(HyprpaperIpc, EachMonitorGetsItsOwnCanvasOneRequestAtATime)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString signature = QStringLiteral("abc123_1700000000_42");
    const QString socketDir = runtime.filePath(QStringLiteral("hypr/") + signature);
    ASSERT_TRUE(QDir().mkpath(socketDir));
    WallpaperFiles files;
    files.primary = runtime.filePath(QStringLiteral("WallPaper.bmp"));
    const QString other = runtime.filePath(QStringLiteral("WallPaper@HDMI-A-1.bmp"));
    files.monitors = {{QStringLiteral("DP-1"), {0, 0, 2560, 1440}, files.primary},
                      {QStringLiteral("HDMI-A-1"), {2560, 0, 1920, 1080}, other}};
    files.spanned = runtime.filePath(QStringLiteral("WallPaper-spanned.bmp"));
    const QByteArray dir = QFile::encodeName(runtime.path());
    const QList<QByteArray> expected = {"reload DP-1," + dir + "/WallPaper.bmp",
                                        "reload HDMI-A-1," + dir + "/WallPaper@HDMI-A-1.bmp"};
    struct Row
    {
        QList<QByteArray> replies;
        WallpaperOutcome outcome;
        qsizetype requests;
    };
    // Row 2: the first reload fails and the setter stops, so only one request arrives; row 3: the
    // first succeeds and the second fails, and both were sent.
    const Row rows[] = {
        {{"ok", "ok"}, WallpaperOutcome::Applied, 2},
        {{"wallpaper failed (monitor not found)"}, WallpaperOutcome::Failed, 1},
        {{"ok", "wallpaper failed (monitor not found)"}, WallpaperOutcome::Failed, 2},
    };
    for (const Row& row : rows) {
        QList<QByteArray> received;
        WallpaperResult result;
        {
            OneShotServer server(socketDir + QStringLiteral("/.hyprpaper.sock"),
                                 hyprpaperPeer(&received, row.replies));
            ASSERT_TRUE(server.ok());
            HyprpaperWallpaperSetter setter(runtime.path(), signature);
            setter.applyFiles(files, [&](const WallpaperResult& r) { result = r; });
        }
        EXPECT_EQ(result.code, row.outcome) << texts::wallpaperFailure(result).toStdString();
        // The requests go monitor by monitor, each with its own canvas, cut to as many as the row
        // expects; the spanned canvas is never among them.
        EXPECT_EQ(received, expected.mid(0, row.requests));
        if (!result.ok()) {
            EXPECT_TRUE(
                texts::wallpaperFailure(result).contains(QLatin1String("monitor not found")));
        }
    }
}

TEST(HyprpaperIpc, MissingSocketAndUnsayablePathAreFailuresWithAReason)
{
    QTemporaryDir runtime;
    HyprpaperWallpaperSetter setter(runtime.path(), QStringLiteral("nobody"));
    const WallpaperResult missing = applyAndWait(setter, QStringLiteral("/x/WallPaper.bmp"));
    EXPECT_EQ(missing.code, WallpaperOutcome::Failed);
    // A missing socket names the runtime directory in the reason.
    EXPECT_TRUE(texts::wallpaperFailure(missing).contains(runtime.path()));
    // A comma separates the monitor from the path in a request, so a path containing one cannot be
    // sent and is refused by name.
    const WallpaperResult comma = applyAndWait(setter, QStringLiteral("/a,b/WallPaper.bmp"));
    EXPECT_EQ(comma.code, WallpaperOutcome::Failed);
    EXPECT_TRUE(texts::wallpaperFailure(comma).contains(QLatin1String("/a,b/WallPaper.bmp")));
}

} // namespace
} // namespace vernoa
