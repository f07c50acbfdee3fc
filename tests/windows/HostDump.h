// The plug-in host's dump: the lines it writes, and the count of faults among them.
#pragma once

#include <sstream>
#include <string>

namespace brindle::host {

class Dump {
public:
    void line(const std::string& text) { out_ << text << '\n'; }
    void fault(const std::string& text) {
        ++faults_;
        out_ << "FAULT " << text << '\n';
    }
    int faults() const { return faults_; }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
    int faults_ = 0;
};

} // namespace brindle::host
