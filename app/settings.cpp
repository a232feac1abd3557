// SPDX-License-Identifier: MIT
#include "settings.h"

#include "commdcb.h"
#include "profile.h"

#include <functional>
#include <initializer_list>

namespace {

const QString Settings = QStringLiteral("Settings");
const QString WindowPos = QStringLiteral("WindowPos");
const QString AsciiFormAsText = QStringLiteral("AsciiFormAsText");

// A table index stored as an integer: its low 8 bits, or the default when
// they name no entry of the four-entry tables.
quint8 readIndex(const ProfileFile &profile, const QString &key, quint8 defaultValue)
{
    const auto index = static_cast<quint8>(profile.readInteger(Settings, key, defaultValue));
    return index <= 3 ? index : defaultValue;
}

// Positions are 16-bit signed values.
int readPosition(const ProfileFile &profile, const QString &key, int defaultValue)
{
    return static_cast<qint16>(profile.readInteger(WindowPos, key, defaultValue));
}

QPoint readPoint(const ProfileFile &profile, const QString &prefix, QPoint defaultValue)
{
    const int left = readPosition(profile, prefix + QLatin1String("Left"), defaultValue.x());
    const int top = readPosition(profile, prefix + QLatin1String("Top"), defaultValue.y());
    return {left, top};
}

Status writeAll(std::initializer_list<std::function<Status()>> writes)
{
    for (const auto &write : writes) {
        Status status = write();
        if (!status.isOk())
            return status;
    }
    return Status::ok();
}

} // namespace

StoredSettings readSettings(const ProfileFile &profile)
{
    StoredSettings settings;
    const WindowPositions defaults;
    settings.ComPort = readIndex(profile, QStringLiteral("ComPort"), settings.ComPort);
    settings.BaudRate = readIndex(profile, QStringLiteral("BaudRate"), settings.BaudRate);
    settings.CharsOnTop = profile.readBool(Settings, QStringLiteral("CharsOnTop"), true);
    QRect &main = settings.positions.main;
    main.moveLeft(readPosition(profile, QStringLiteral("MainLeft"), defaults.main.left()));
    main.moveTop(readPosition(profile, QStringLiteral("MainTop"), defaults.main.top()));
    main.setWidth(readPosition(profile, QStringLiteral("MainWidth"), defaults.main.width()));
    main.setHeight(readPosition(profile, QStringLiteral("MainHeight"), defaults.main.height()));
    settings.positions.chars = readPoint(profile, QStringLiteral("Chars"), defaults.chars);
    settings.positions.shortCuts = readPoint(profile, QStringLiteral("Short"), defaults.shortCuts);
    settings.positions.settings = readPoint(profile, QStringLiteral("Set"), defaults.settings);
    settings.positions.calculator = readPoint(profile, QStringLiteral("Calc"), defaults.calculator);
    settings.DefaultDir = profile.readString(Settings, QStringLiteral("DefaultDir"), QString());
    settings.ShowSetStart = profile.readBool(Settings, QStringLiteral("ShowSetStart"), true);
    settings.AsciiFormAsText = profile.readBool(Settings, AsciiFormAsText, true);
    const int protocol = profile.readInteger(Settings, QStringLiteral("Protocol"), 0);
    settings.Protocol = protocol == 1 ? 1 : 0;
    const int check = profile.readInteger(Settings, QStringLiteral("BlockCheck"), 3);
    settings.BlockCheck = check >= 1 && check <= 3 ? quint8(check) : 3;
    return settings;
}

Status writeClosingSettings(ProfileFile &profile, const WindowPositions &positions,
                            const QString &defaultDir)
{
    auto position = [&profile](const char *key, int value) {
        return [&profile, key, value] {
            return profile.writeInteger(WindowPos, QString::fromLatin1(key), value);
        };
    };
    return writeAll({
        position("MainLeft", positions.main.left()),
        position("MainTop", positions.main.top()),
        position("MainWidth", positions.main.width()),
        position("MainHeight", positions.main.height()),
        position("CharsLeft", positions.chars.x()),
        position("CharsTop", positions.chars.y()),
        position("ShortLeft", positions.shortCuts.x()),
        position("ShortTop", positions.shortCuts.y()),
        position("SetLeft", positions.settings.x()),
        position("SetTop", positions.settings.y()),
        [&] { return profile.writeString(Settings, QStringLiteral("DefaultDir"), defaultDir); },
    });
}

Status writeCalculatorPosition(ProfileFile &profile, const QPoint &position)
{
    return writeAll({
        [&] { return profile.writeInteger(WindowPos, QStringLiteral("CalcLeft"), position.x()); },
        [&] { return profile.writeInteger(WindowPos, QStringLiteral("CalcTop"), position.y()); },
    });
}

Status writeDialogSettings(ProfileFile &profile, quint8 comPort, quint8 baudRate, bool charsOnTop,
                           bool showSetStart, bool asciiFormAsText)
{
    // The key is absent until the user first turns the preference off; the
    // default is on.
    const bool asciiKeyStored = profile.readString(Settings, AsciiFormAsText, QString()) != QString();
    return writeAll({
        [&] { return profile.writeInteger(Settings, QStringLiteral("ComPort"), comPort); },
        [&] { return profile.writeInteger(Settings, QStringLiteral("BaudRate"), baudRate); },
        [&] { return profile.writeBool(Settings, QStringLiteral("CharsOnTop"), charsOnTop); },
        [&] { return profile.writeBool(Settings, QStringLiteral("ShowSetStart"), showSetStart); },
        [&] {
            if (asciiFormAsText && !asciiKeyStored)
                return Status::ok();
            return profile.writeBool(Settings, AsciiFormAsText, asciiFormAsText);
        },
    });
}

Status writeLinkSettings(ProfileFile &profile, quint8 protocol, quint8 blockCheck)
{
    const auto writeKept = [&profile](const QString &key, int value, int byDefault) {
        if (value == byDefault && profile.readString(Settings, key, QString()).isEmpty())
            return Status::ok();
        return profile.writeInteger(Settings, key, value);
    };
    return writeAll({
        [&] { return writeKept(QStringLiteral("Protocol"), protocol, 0); },
        [&] { return writeKept(QStringLiteral("BlockCheck"), blockCheck, 3); },
    });
}

Status writePortDevices(ProfileFile &profile, const std::array<QString, 4> &devices)
{
    const QString ports = QStringLiteral("Ports");
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const QString key = QLatin1String(ComPortNames[i]);
        const QString device = devices[i].trimmed();
        if (profile.readString(ports, key, QString()).trimmed() == device)
            continue;
        const Status written = profile.writeString(ports, key, device);
        if (!written.isOk())
            return written;
    }
    return Status::ok();
}
