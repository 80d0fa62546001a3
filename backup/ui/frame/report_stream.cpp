#include "backup/ui/frame/report_stream.h"

#include <cstring>

#include "platform/dos/dos_files.h"

ReportStream::~ReportStream()
{
    close();
}

bool ReportStream::open(const std::string& dosPath)
{
    close();
    handle_ = dos::sopen(dosPath, dos::oWrOnly | dos::oCreat | dos::oTrunc | dos::oBinary, dos::shDenyWR);
    return handle_ >= 0;
}

void ReportStream::close()
{
    if (handle_ >= 0)
        dos::close(handle_);
    handle_ = -1;
}

void ReportStream::put(const char* text)
{
    if (handle_ < 0 || text == nullptr)
        return;
    // An output text stream: every line ends in CR LF on the disk, as in every DOS text file.
    std::string dos;
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '\n' && (c == text || c[-1] != '\r'))
            dos += '\r';
        dos += *c;
    }
    dos::write(handle_, dos.data(), static_cast<uint32_t>(dos.size()));
}
