#ifndef SAMPLERECORDSHOOK_H
#define SAMPLERECORDSHOOK_H

#include <functional>

// For tests of another program that makes a record file while a first
// start copies the samples.
namespace SampleRecords {

// hook is called with each record file's name ("stat.ini", "idol.ini")
// after the folder was found without record files and the samples were
// read, just before that file is made; an empty function ends that.
void setCopyHook(std::function<void(const char *recordName)> hook);

} // namespace SampleRecords

#endif // SAMPLERECORDSHOOK_H
