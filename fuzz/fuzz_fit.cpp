// FIT activity files read back into rides.
#include "fuzzsupport.h"

#include "ride/storage/fitfilewriter.h"
#include "ride/storage/fitridereader.h"

VELOMIRA_FUZZ_INITIALISE

namespace {

// The reader refuses a file whose sizes or CRC do not match before it decodes
// anything, so the input becomes the messages of a file that passes those
// checks; the checks themselves get the input as it is.
QByteArray soundFileAround(const QByteArray& messages)
{
    QByteArray file(14, '\0');
    file[0] = char(14);
    file[1] = char(0x20);
    const quint32 size = quint32(messages.size());
    for (int i = 0; i < 4; ++i)
        file[4 + i] = char((size >> (8 * i)) & 0xFF);
    file.replace(8, 4, ".FIT");
    file += messages;
    const quint16 crc = velomira::ride::FitFileWriter::crc(file);
    file.append(char(crc & 0xFF));
    file.append(char(crc >> 8));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const velomira::ride::FitRideReader reader;
    const QByteArray input = velomira::fuzz::bytes(data, size);
    (void)reader.decode(input, 0.0, QString(), QString());
    (void)reader.decode(soundFileAround(input), 0.0, QString(), QString());
    return 0;
}
