/*
 * Writes ride files in three binary layouts as byte arrays and can store them on disk.
 * LittleEndian appends each value at a fixed width, so the order of the chained calls is the
 * layout itself. In the block formats a block opens with its type number, a version, a record
 * count and the size of one record. That size is typed in by hand and has to equal the sum of the
 * fields written after it.
 */
#pragma once

// Builders of small binary ride files for the tests, written field by field
// after the documented byte layouts so a test reads like its table.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace fixtures {

class LittleEndian
{
public:
    LittleEndian& u8(quint8 v) { return raw(&v, 1); }
    LittleEndian& u16(quint16 v) { return put(v); }
    LittleEndian& i32(qint32 v) { return put(v); }
    LittleEndian& u32(quint32 v) { return put(v); }
    LittleEndian& f32(float v)
    {
        // Copying the bits keeps the float's representation, where a cast would round 2.5 to 2. As
        // an integer it then gets the same byte order as the other fields.
        quint32 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return put(bits);
    }
    LittleEndian& zeros(int n) { m_bytes.append(QByteArray(n, '\0')); return *this; }
    LittleEndian& bytes(const QByteArray& b) { m_bytes.append(b); return *this; }
    // A fixed-width UTF-16LE field, padded with zero units.
    LittleEndian& utf16(const QString& text, int fieldBytes)
    {
        QByteArray field(fieldBytes, '\0');
        // The bound lets only whole units in: a field of 66 bytes takes 33 characters and cuts the
        // rest. A text that fills the field leaves no zero unit at its end.
        for (int i = 0; i < text.size() && 2 * i + 1 < fieldBytes; ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), field.data() + 2 * i);
        m_bytes.append(field);
        return *this;
    }
    QByteArray data() const { return m_bytes; }

private:
    template <typename T>
    LittleEndian& put(T v)
    {
        // The width in the file comes from T, so the parameter types of the public methods fix the
        // layout.
        char buffer[sizeof(T)];
        qToLittleEndian<T>(v, buffer);
        return raw(buffer, sizeof(T));
    }
    LittleEndian& raw(const void* p, int n)
    {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

struct Stretch { float length; float slope; };

// PGMF: header (1000), a general block (1010) with the program type and a
// program block (1020) of the stretches.
inline QByteArray pgmf(const std::vector<Stretch>& stretches, qint32 programType = 1)
{
    LittleEndian w;
    w.u16(1000).u16(1).i32(2);
    // The record size 70 is 38 + 4 + 28. Changing a run of zeros means changing it too.
    w.u16(1010).u16(1).i32(1).i32(70).zeros(38).i32(programType).zeros(28);
    w.u16(1020).u16(1).i32(qint32(stretches.size())).i32(12);
    for (const Stretch& s : stretches)
        w.f32(s.length).f32(s.slope).zeros(4);
    return w.data();
}

struct MappingRecord { quint32 frame; float metersPerFrame; };
struct BoxRecord { qint32 frame; };
struct CourseRecord { float start; float end; QString name; };

inline void generalBlock(LittleEndian& w, const QString& videoName, float frameRate)
{
    // 534 is 522 for the name, 4 for the frame rate and 8 of padding.
    w.u16(2010).u16(1).i32(1).i32(534).utf16(videoName, 522).f32(frameRate).zeros(8);
}

inline void mappingBlock(LittleEndian& w, const std::vector<MappingRecord>& mappings)
{
    w.u16(2020).u16(1).i32(qint32(mappings.size())).i32(8);
    for (const MappingRecord& m : mappings)
        w.u32(m.frame).f32(m.metersPerFrame);
}

inline void boxBlock(LittleEndian& w, const std::vector<BoxRecord>& boxes)
{
    w.u16(2030).u16(1).i32(qint32(boxes.size())).i32(8);
    for (const BoxRecord& b : boxes)
        w.i32(b.frame).i32(0);
}

inline void courseBlock(LittleEndian& w, const std::vector<CourseRecord>& courses)
{
    // 596 is 4 + 4 for the range, 66 for the name and 522 of padding.
    w.u16(2040).u16(1).i32(qint32(courses.size())).i32(596);
    for (const CourseRecord& c : courses)
        w.f32(c.start).f32(c.end).utf16(c.name, 66).zeros(522);
}

inline QByteArray rlv(const QString& videoName, float frameRate, const std::vector<MappingRecord>& mappings,
                      const std::vector<BoxRecord>& boxes = {}, const std::vector<CourseRecord>& courses = {})
{
    LittleEndian w;
    // The 4 counts the blocks that follow. Boxes and courses are written even when empty, with a
    // record count of 0, so it holds for every input.
    w.u16(2000).u16(1).i32(4);
    generalBlock(w, videoName, frameRate);
    mappingBlock(w, mappings);
    boxBlock(w, boxes);
    courseBlock(w, courses);
    return w.data();
}

struct VmrtPoint { qint32 lat; qint32 lon; qint32 altCm; };
struct VmrtSection { qint32 startCm; quint8 surface; quint16 crr; quint16 maxSpeed; };

inline QByteArray vmrtBody(const std::vector<VmrtPoint>& points, const std::vector<VmrtSection>& sections,
                           quint8 version = 1)
{
    LittleEndian w;
    // This layout has no block headers: both counts stand in a 20-byte header, and points and
    // sections follow at 12 bytes each.
    w.bytes("VMRT").u8(version).zeros(3).u32(quint32(points.size())).u32(quint32(sections.size())).zeros(4);
    for (const VmrtPoint& p : points)
        w.i32(p.lat).i32(p.lon).i32(p.altCm);
    for (const VmrtSection& s : sections)
        w.i32(s.startCm).u8(s.surface).zeros(1).u16(s.crr).u16(s.maxSpeed).zeros(2);
    return w.data();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate matters when a test overwrites a longer file, since old bytes would otherwise
    // remain after the new ones. A partial write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
