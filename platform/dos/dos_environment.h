#pragma once
// The PC's DOS environment: the variables its start-up file AUTOEXEC.BAT sets with SET, as
// every program started afterwards inherits them. Names are kept in capitals, as DOS does.
#include <map>
#include <string>

namespace dos {

class Environment {
public:
    void set(const std::string& name, const std::string& value);
    // The value of `name` (any case); empty when it is not set.
    std::string get(const std::string& name) const;
    void clear() { variables_.clear(); }
    // Takes the SET lines of the batch file at `hostPath` ("SET NAME=VALUE", "@" and case
    // as DOS allows); nothing when it cannot be read.
    void readBatchFile(const std::string& hostPath);

private:
    std::map<std::string, std::string> variables_;
};

Environment& environment();

}  // namespace dos
