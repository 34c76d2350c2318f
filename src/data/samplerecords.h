#ifndef SAMPLERECORDS_H
#define SAMPLERECORDS_H

#include <QByteArray>
#include <QtGlobal>

// The sample record files that come with the program, in the folder
// "sample" beside it. The Windows zip carries them there and never as the
// record files themselves, so that a new version unpacked over a folder in
// use cannot replace the player's own; a first start copies them in.
namespace SampleRecords {

inline constexpr char folderName[] = "sample";

// The largest sample file copied: they are a few hundred bytes, and a
// larger one is no sample of ours.
inline constexpr qint64 largestSample = qint64(1) << 20;

enum class Outcome {
    Copied,     // the folder had no record file and got both samples
    HasRecords, // the folder holds stat.ini or idol.ini, even a broken link: nothing copied
    NoSamples,  // a sample is missing, not a regular file, unreadable or too large: nothing copied
    NotCopied,  // a record file could not be made: a name taken meanwhile is kept, and the copy ends there
};

// Copies stat.ini and then idol.ini from sampleFolder into folder when
// folder holds neither. Never writes over a file: each copy takes its name
// only while the name is free, byte for byte as the sample holds it.
Outcome copyIntoEmptyFolder(const QByteArray &folder, const QByteArray &sampleFolder);

} // namespace SampleRecords

#endif // SAMPLERECORDS_H
