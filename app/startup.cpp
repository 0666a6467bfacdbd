#include <cstdio>
int main2(int, char**) { std::puts("Velmora"); return 0; }
