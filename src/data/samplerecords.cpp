#include "samplerecords.h"

#include "filesnapshot.h"
#include "recordfileio.h"
#include "recordset.h"
#include "samplerecordshook.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

namespace SampleRecords {

namespace {

// The job file first: should the roster's copy fail, the folder still has
// the jobs and an empty roster, not a roster that nothing reads.
constexpr std::array<const char *, 2> recordNames = {statFileName, idolFileName};

std::function<void(const char *)> copyHook;

QByteArray pathIn(const QByteArray &folder, const char *name)
{
    return folder + '/' + name;
}

} // namespace

void setCopyHook(std::function<void(const char *recordName)> hook)
{
    copyHook = std::move(hook);
}

Outcome copyIntoEmptyFolder(const QByteArray &folder, const QByteArray &sampleFolder)
{
    for (const char *name : recordNames) {
        FileSnapshot now;
        if (RecordFileIO::describeFile(pathIn(folder, name), &now) || now.state != FileSnapshot::State::Missing)
            return Outcome::HasRecords;
    }
    std::array<QByteArray, recordNames.size()> samples;
    for (std::size_t i = 0; i < recordNames.size(); ++i) {
        FileSnapshot read;
        if (RecordFileIO::readWholeUpTo(pathIn(sampleFolder, recordNames[i]), largestSample, &samples[i], &read)
            || read.state != FileSnapshot::State::Regular)
            return Outcome::NoSamples;
    }
    for (std::size_t i = 0; i < recordNames.size(); ++i) {
        if (copyHook)
            copyHook(recordNames[i]);
        // Made whole under a temporary name, then given the record file's
        // name only where it is still free.
        FileSnapshot written;
        if (RecordFileIO::createFile(pathIn(folder, recordNames[i]), samples[i], &written))
            return Outcome::NotCopied;
    }
    return Outcome::Copied;
}

} // namespace SampleRecords
