#include <cstdio>

int main() {
    std::puts("tessmara");
    return 0;
}
