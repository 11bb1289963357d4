#pragma once

#include "ini/ini_document.h"
#include "ini/ini_load_report.h"
#include "ini/ini_values.h"
#include "util/date_time.h"
#include "util/text_format.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

// The plain settings a kind keeps in one section, each written down once: its
// key, the member of the settings record the reader fills, the getter of the
// object the writer stores and, for numbers, the range outside of which the
// object takes the default instead. The default, what a missing or unreadable
// key gives, is the member's value in a record made with no arguments: the
// record declares it, and the reader, the writer and the range all take it
// from there. Where the record is itself what is written (Object is Record),
// a row may leave the getter out and the member is written.
// How a number's or a switch's default value is stored.
enum class TAtDefault : std::uint8_t {
    Written,
    // A key added after files were already stored: written at its default only
    // when the section has it already, so a file saved by an older version
    // saves unchanged.
    Omitted,
    // A key that stands in the file only while it is set: at its default it
    // is taken out.
    Removed,
};

// What the object makes of a number outside its row's range.
enum class TOutOfRange : std::uint8_t { Default, Nearest };

template <typename Record, typename Object>
class TIniFields {
public:
    struct TBool {
        bool Record::*Member;
        bool (Object::*Get)() const;
        TAtDefault AtDefault = TAtDefault::Written;
    };
    struct TInt {
        int Record::*Member;
        int (Object::*Get)() const;
        int Min;
        int Max;
        TAtDefault AtDefault = TAtDefault::Written;
        TOutOfRange OutOfRange = TOutOfRange::Default;
    };
    struct TText {
        QString Record::*Member;
        const QString& (Object::*Get)() const;
        // Read, never written (a value the user puts into the file by hand).
        bool ReadOnly = false;
        // Removed: the key stands only while the text is not empty (the
        // default of every text).
        TAtDefault AtDefault = TAtDefault::Written;
    };
    struct TStamp {
        TDateTime Record::*Member;
        TDateTime (Object::*Get)() const;
    };
    // A value with a stored form of its own (an encoded password, an
    // enumeration kept as a number): its reader and writer.
    struct TCustom {
        void (*Read)(const IniDocument& ini, const QString& section, const QString& key, Record& record,
                     const TLoadSkipSink& skipped);
        void (*Write)(IniDocument& ini, const QString& section, const QString& key, const Object& object);
    };
    struct TField {
        QString Key;
        std::variant<TBool, TInt, TText, TStamp, TCustom> Value;
    };

    // In the order the writer sets them.
    TIniFields(std::initializer_list<TField> fields) : fFields(fields) {}

    // The record made with no arguments: every member at its default.
    static const Record& Defaults() {
        static const Record defaults{};
        return defaults;
    }

    // Values that cannot be taken as stored are reported to skipped (the
    // record still gets what the reading rules give; the object's range check
    // comes later). An impossible date is reported and then thrown on.
    void Read(const IniDocument& ini, const QString& section, Record& record,
              const TLoadSkipSink& skipped = {}) const {
        for (const TField& field : fFields) {
            if (const auto* b = std::get_if<TBool>(&field.Value)) {
                const bool fallback = Defaults().*b->Member;
                record.*b->Member = IniReadBool(ini, section, field.Key, fallback);
                if (skipped)
                    ReportNotANumber(ini, section, field.Key, QString::number(fallback ? 1 : 0), false, skipped);
            } else if (const auto* i = std::get_if<TInt>(&field.Value)) {
                const int fallback = Defaults().*i->Member;
                record.*i->Member = IniReadInteger(ini, section, field.Key, fallback);
                if (skipped && !ReportNotANumber(ini, section, field.Key, QString::number(fallback), true, skipped))
                    ReportOutOfRange(ini, section, field.Key, record.*i->Member, *i, fallback, skipped);
            } else if (const auto* t = std::get_if<TText>(&field.Value))
                record.*t->Member = IniReadString(ini, section, field.Key);
            else if (const auto* s = std::get_if<TStamp>(&field.Value))
                record.*s->Member = IniReadReportedDateTime(ini, section, field.Key, skipped);
            else if (const auto* c = std::get_if<TCustom>(&field.Value))
                c->Read(ini, section, field.Key, record, skipped);
        }
    }

    void Write(IniDocument& ini, const QString& section, const Object& object) const {
        for (const TField& field : fFields) {
            if (const auto* b = std::get_if<TBool>(&field.Value)) {
                const bool value = Value(object, b->Member, b->Get);
                if (Writes(ini, section, field.Key, b->AtDefault, value == Defaults().*b->Member))
                    IniWriteBool(ini, section, field.Key, value);
            } else if (const auto* i = std::get_if<TInt>(&field.Value)) {
                const int value = Value(object, i->Member, i->Get);
                if (Writes(ini, section, field.Key, i->AtDefault, value == Defaults().*i->Member))
                    IniWriteInteger(ini, section, field.Key, value);
            } else if (const auto* t = std::get_if<TText>(&field.Value)) {
                const QString value = t->ReadOnly ? QString() : Value(object, t->Member, t->Get);
                if (!t->ReadOnly && Writes(ini, section, field.Key, t->AtDefault, value.isEmpty()))
                    ini.SetValue(section, field.Key, value);
            } else if (const auto* s = std::get_if<TStamp>(&field.Value))
                IniWriteDateTime(ini, section, field.Key, Value(object, s->Member, s->Get));
            else if (const auto* c = std::get_if<TCustom>(&field.Value))
                c->Write(ini, section, field.Key, object);
        }
    }

    // Every number of the record put in range as its row says.
    void KeepInRange(Record& record) const {
        for (const TField& field : fFields)
            if (const auto* i = std::get_if<TInt>(&field.Value))
                record.*i->Member = InRange(*i, record.*i->Member);
    }

    // The number of member put in range as its row says: what the object keeps.
    int Clamped(int Record::*member, int value) const {
        for (const TField& field : fFields)
            if (const auto* i = std::get_if<TInt>(&field.Value); i && i->Member == member)
                return InRange(*i, value);
        return value;
    }

private:
    // The nearest end or the default for a number outside the row's range.
    static int InRange(const TInt& row, int value) {
        return row.OutOfRange == TOutOfRange::Nearest ? std::clamp(value, row.Min, row.Max)
                                                      : ClampOrDefault(value, row.Min, row.Max, Defaults().*row.Member);
    }

    // Reports a key that stands in the section and is no number; whether it did.
    static bool ReportNotANumber(const IniDocument& ini, const QString& section, const QString& key,
                                 const QString& fallback, bool fitsInt, const TLoadSkipSink& skipped) {
        if (!ini.HasKey(section, key) || IniValueIsInteger(ini, section, key, fitsInt))
            return false;
        skipped({TLoadSkipKind::lsNotANumber, section, key, ini.Value(section, key), {}, fallback});
        return true;
    }

    // A number outside the row's range: the object takes the default or the nearest end.
    static void ReportOutOfRange(const IniDocument& ini, const QString& section, const QString& key, int value,
                                 const TInt& row, int fallback, const TLoadSkipSink& skipped) {
        if (!ini.HasKey(section, key) || (value >= row.Min && value <= row.Max))
            return;
        const bool nearest = row.OutOfRange == TOutOfRange::Nearest;
        skipped({nearest ? TLoadSkipKind::lsClamped : TLoadSkipKind::lsOutOfRange, section, key,
                 ini.Value(section, key), QStringLiteral("%1..%2").arg(row.Min).arg(row.Max),
                 QString::number(nearest ? std::clamp(value, row.Min, row.Max) : fallback)});
    }

    // What the object holds for a row: through its getter, or the member itself
    // where the record is what is written.
    template <typename T, typename Get>
    static T Value(const Object& object, T Record::*member, Get get) {
        if (get)
            return (object.*get)();
        if constexpr (std::is_same_v<Record, Object>)
            return object.*member;
        else
            return T{};
    }

    // Whether the value is written; a key that stands only while set is taken
    // out here when at its default.
    static bool Writes(IniDocument& ini, const QString& section, const QString& key, TAtDefault atDefault,
                       bool isDefault) {
        if (!isDefault || atDefault == TAtDefault::Written)
            return true;
        if (atDefault == TAtDefault::Removed) {
            ini.DeleteKey(section, key);
            return false;
        }
        return ini.HasKey(section, key);
    }

    std::vector<TField> fFields;
};
