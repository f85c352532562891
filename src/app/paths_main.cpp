/*
 * Passes the arguments, without the program name, to the path tool, along with the default content
 * root.
 */
#include <iostream>
#include <string>
#include <vector>

#include "city/path_tool.h"
#include "platform/content/content_library.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tess::RunPathTool(args, tess::ContentLibrary::DefaultRoot(), std::cout, std::cerr);
}
