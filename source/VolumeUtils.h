#ifndef SOURCE_VOLUMEUTILS_H
#define SOURCE_VOLUMEUTILS_H

#include <cstdio>
#include <string>

#include "source/floatArray3D.h"

// Prints the largest and smallest magnitude and value of the volume.
void findMaxMin(floatArray3D const& volume);

// Prints "A( i,j,k) =value".
void display(floatArray3D const& volume, long const& i, long const& j, long const& k);

// Median of the first n values of the list (mean of the two middle values
// for even n); values that are not numbers sort last. 0 for n < 1.
float median(int n, float* list);

// Replaces every inner voxel by the median of its 3 x 3 x 3 neighbourhood;
// the outer layer becomes 0.
void Median_Filter(floatArray3D& volume);

// Searches an open file from byte offset start for the key, one byte step at
// a time. Sets *found to 1 on a match and returns the offset just past the
// key; sets *found to 0 when the end of the file is reached.
long Findkey2(std::FILE* file, const char* key, long start, int* found, int verbose);
// The same on the file at path; an unopenable file ends the program.
long Findkey2(const char* path, const char* key, long start, int* found, int verbose);

// The Analyze image and header names of the same stem as name.
std::string image(std::string const& name);
std::string header(std::string const& name);

#endif
