/*
 * Asks Mutter for its display state over D-Bus with a blocking call and parses the reply into a
 * MutterState: each connector's current mode, the logical monitors, and the layout mode. It then
 * turns that state into Monitors with physicalMonitors(), each sized exactly to its mode. Under
 * the logical layout it also works out each monitor's part of the spanned desk. When Mutter gives
 * no usable answer, the list is empty and MutterDisplayQuery falls back to ScreenDisplayQuery.
 */
#include "MutterDisplayQuery.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vernoa {

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.DisplayConfig");
const QString kPath = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
// An answer Mutter has not given by then is not waited for: Qt's screens stand in.
constexpr int kReplyTimeoutMs = 1000;

// An odd transform swaps width and height; for example, 1920x1080 with transform 1 becomes
// 1080x1920.
QSize turned(QSize size, quint32 transform)
{
    return (transform % 2 == 1) ? size.transposed() : size;
}

// GetCurrentState answers (u a((ssss)a(siiddada{sv})a{sv}) a(iiduba(ssss)a{sv}) a{sv}).
MutterState parseState(const QDBusMessage& reply)
{
    MutterState state;
    const QList<QVariant> args = reply.arguments();
    // fromMutter has already checked the signature, so this only guards a reply with too few
    // arguments; the empty state it returns gives no monitors, which leads to the fallback.
    if (args.size() < 4)
        return state;

    // A QDBusArgument is read in sequence, so every field of every monitor must be read, even
    // those that are unused, or the next structure would be read from the wrong place.
    const QDBusArgument monitors = args.at(1).value<QDBusArgument>();
    monitors.beginArray();
    while (!monitors.atEnd()) {
        monitors.beginStructure();
        QString connector, vendor, product, serial;
        monitors.beginStructure();
        monitors >> connector >> vendor >> product >> serial;
        monitors.endStructure();
        monitors.beginArray();
        while (!monitors.atEnd()) {
            QString id;
            int width = 0;
            int height = 0;
            double refresh = 0;
            double preferredScale = 1;
            QList<double> scales;
            QVariantMap properties;
            monitors.beginStructure();
            monitors >> id >> width >> height >> refresh >> preferredScale >> scales >> properties;
            monitors.endStructure();
            // Only the mode flagged is-current is kept, so a connector that has no current mode
            // gets no entry at all.
            if (properties.value(QStringLiteral("is-current")).toBool())
                state.currentModes.insert(connector, QSize(width, height));
        }
        monitors.endArray();
        QVariantMap properties;
        monitors >> properties;
        monitors.endStructure();
    }
    monitors.endArray();

    const QDBusArgument logical = args.at(2).value<QDBusArgument>();
    logical.beginArray();
    while (!logical.atEnd()) {
        MutterState::LogicalMonitor monitor;
        int x = 0;
        int y = 0;
        logical.beginStructure();
        // The fields are read in signature order (i, i, d, u, b): position, scale, transform,
        // primary.
        logical >> x >> y >> monitor.scale >> monitor.transform >> monitor.primary;
        monitor.position = QPoint(x, y);
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector, vendor, product, serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            monitor.connectors << connector;
        }
        logical.endArray();
        QVariantMap properties;
        logical >> properties;
        logical.endStructure();
        state.logicalMonitors << monitor;
    }
    logical.endArray();

    QVariantMap properties;
    args.at(3).value<QDBusArgument>() >> properties;
    bool known = false;
    // If layout-mode is absent, or is any value other than 1, the layout stays Physical.
    const quint32 layout = properties.value(QStringLiteral("layout-mode")).toUInt(&known);
    if (known && layout == quint32(MutterState::Layout::Logical))
        state.layout = MutterState::Layout::Logical;
    return state;
}

// GNOME stretches a spanned picture over the logical desk: at the largest scale, its monitors
// show their parts pixel for pixel and the others a clean reduction. Each monitor's part is its
// logical place at that scale, and its own pixels enlarged by how much smaller its scale is.
void placeOnLogicalDesk(QList<Monitor>& monitors, const QList<LogicalScreen>& screens)
{
    // Starting at 1 means a desk whose scales are all below 1 is still laid out at scale 1.
    double largest = 1;
    QHash<QString, QPoint> logicalPositions;
    for (const LogicalScreen& screen : screens) {
        largest = std::max(largest, screen.scale);
        logicalPositions.insert(screen.name, screen.geometry.topLeft());
    }
    const auto at = [](double v) {
        return int(std::lround(v));
    };
    for (Monitor& monitor : monitors) {
        // A monitor with no matching screen takes position (0,0) as the QHash default.
        const QPoint position = logicalPositions.value(monitor.name);
        // Worked example with scales 2 and 1, so largest is 2. A scale-1 monitor at logical
        // (1280,0) with a 1920x1080 mode gets factor 2 and the place (2560,0) 3840x2160.
        const double factor = largest / monitor.scale;
        const QRect place(at(position.x() * largest), at(position.y() * largest),
                          at(monitor.geometry.width() * factor),
                          at(monitor.geometry.height() * factor));
        // The place is left empty where it would equal the monitor's own geometry.
        monitor.spannedPlace = place == monitor.geometry ? QRect() : place;
    }
}

} // namespace

QList<Monitor> mutterMonitors(const MutterState& state)
{
    QList<LogicalScreen> screens;
    QHash<QString, QSize> sizes;
    QHash<QString, double> scales;
    for (const MutterState::LogicalMonitor& logical : state.logicalMonitors) {
        // Skips logical monitors with no connector, and those with a scale of zero or less, which
        // would otherwise divide by zero below.
        if (logical.connectors.isEmpty() || logical.scale <= 0)
            continue;
        // A mirrored group is named and sized by its first connector only.
        const QString& name = logical.connectors.first();
        const QSize size = turned(state.currentModes.value(name), logical.transform);
        // A connector with no current mode yields an empty QSize from value(), so the monitor is
        // skipped.
        if (size.isEmpty())
            continue;
        sizes.insert(name, size);
        scales.insert(name, logical.scale);
        if (state.layout == MutterState::Layout::Logical) {
            // Logical positions, and each monitor's logical size: the desk is stretched as for
            // any compositor with a logical layout.
            const QSize logicalSize(int(std::lround(size.width() / logical.scale)),
                                    int(std::lround(size.height() / logical.scale)));
            // For example, a 2560x1600 mode at scale 1.25 gives a logical size of 2048x1280.
            screens.append(
                {name, QRect(logical.position, logicalSize), logical.scale, logical.primary});
        } else {
            // Positions are already physical here, so physicalMonitors is given scale 1.0 and does
            // not rescale them.
            screens.append({name, QRect(logical.position, size), 1.0, logical.primary});
        }
    }
    QList<Monitor> monitors = physicalMonitors(screens);
    // Each exactly its mode's size, whatever rounding the logical size took.
    for (Monitor& monitor : monitors) {
        monitor.geometry.setSize(sizes.value(monitor.name));
        // Restores Mutter's own scale, because the physical branch passed 1.0 to physicalMonitors.
        monitor.scale = scales.value(monitor.name, 1.0);
    }
    if (state.layout == MutterState::Layout::Logical)
        placeOnLogicalDesk(monitors, screens);
    return monitors;
}

MutterDisplayQuery::MutterDisplayQuery(QDBusConnection bus) : m_bus(std::move(bus)) {}

QList<Monitor> MutterDisplayQuery::fromMutter() const
{
    if (!m_bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                             QStringLiteral("GetCurrentState"));
    // Blocks for at most kReplyTimeoutMs.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kReplyTimeoutMs);
    // parseState reads a fixed structure, so any other signature, an error, or a timeout is
    // treated as no answer.
    if (reply.type() != QDBusMessage::ReplyMessage ||
        reply.signature() !=
            QLatin1String("ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}"))
        return {};
    return mutterMonitors(parseState(reply));
}

QList<Monitor> MutterDisplayQuery::monitors() const
{
    QList<Monitor> monitors = fromMutter();
    if (monitors.isEmpty())
        return ScreenDisplayQuery::monitors();
    return monitors;
}

DisplayMode MutterDisplayQuery::current() const
{
    const QList<Monitor> monitors = fromMutter();
    if (monitors.isEmpty())
        return ScreenDisplayQuery::current();
    DisplayMode mode;
    // The size and scale come from the first monitor in the list; only the depth comes from Qt.
    mode.width = monitors.first().geometry.width();
    mode.height = monitors.first().geometry.height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Depth falls back to 24 when Qt has no primary screen.
    mode.depth = screen ? screen->depth() : 24;
    mode.devicePixelRatio = monitors.first().scale;
    return mode;
}

} // namespace vernoa
