#pragma once
// Upper and lower case as DOS and Windows 3.1 fold them for names and keywords: the
// ASCII letters only, every other byte as it is. The one pair of case helpers of the tree.
#include <string>

namespace dos {

std::string upperCase(std::string text);
std::string lowerCase(std::string text);

}  // namespace dos
