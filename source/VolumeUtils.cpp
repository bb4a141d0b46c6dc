/*
 * Prints volume statistics, median-filters volumes, searches files byte by byte for a key and
 * forwards to the Analyze name helpers. median serves Median_Filter, which reads each 3 x 3 x 3
 * window straight from the volume's buffer; Findkey2 on a path opens the file and hands it to the
 * stream version.
 */
#include "source/VolumeUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "source/AnalyzeHeader.h"

void findMaxMin(floatArray3D const& volume)
{
    float MAX = 0, MIN = 0, max = 0, min = 0;
    long count = volume.voxelCount();
    // An empty volume prints all four values as 0.
    if (count > 0) {
        MAX = MIN = std::fabs(volume.data[0]);
        max = min = volume.data[0];
    }
    for (long i = 0; i < count; ++i) {
        float value = volume.data[i];
        float magnitude = std::fabs(value);
        if (magnitude > MAX)
            MAX = magnitude;
        if (magnitude < MIN)
            MIN = magnitude;
        if (value > max)
            max = value;
        if (value < min)
            min = value;
    }
    std::cout << "MAX = " << MAX << ", MIN = " << MIN << ", " << "max = " << max << ", min = " << min << std::endl;
}

void display(floatArray3D const& volume, long const& i, long const& j, long const& k)
{
    std::cout << "A( " << i << "," << j << "," << k << ") =" << volume(i, j, k) << std::endl;
}

namespace {

// Orders numbers ascending with values that are not numbers last.
bool ascendingNumbersFirst(float a, float b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}

} // namespace

float median(int n, float* list)
{
    if (n < 1)
        return 0;
    // Up to 32 values are handled in a stack array, so Median_Filter's 27-value windows need no
    // heap allocation; the caller's list is never reordered.
    float local[32];
    std::vector<float> heap;
    float* work = local;
    if (n > 32) {
        heap.assign(list, list + n);
        work = heap.data();
    } else {
        std::copy(list, list + n, work);
    }
    int upper = n / 2;
    // After nth_element, work[upper] holds the value of rank upper and no earlier element is
    // greater, so for even n the lower middle is the largest of the first half. For 4, 1, 3, 2:
    // work[2] is 3, the first half holds 1 and 2, and the result is 2.5.
    std::nth_element(work, work + upper, work + n, ascendingNumbersFirst);
    if (n % 2 == 1)
        return work[upper];
    float lower = *std::max_element(work, work + upper, ascendingNumbersFirst);
    return (lower + work[upper]) / 2.0f;
}

void Median_Filter(floatArray3D& volume)
{
    const long s1 = volume.getIndex1Size(), s2 = volume.getIndex2Size(), s3 = volume.getIndex3Size();
    // filtered starts as zeros and the loops skip the outer layer, so that layer ends as 0; a
    // volume under 3 voxels on any axis becomes all zeros.
    floatArray3D filtered(s1, s2, s3);
    float window[27];
    for (long a = 1; a <= s1 - 2; ++a)
        for (long b = 1; b <= s2 - 2; ++b)
            for (long c = 1; c <= s3 - 2; ++c) {
                int w = 0;
                for (long da = -1; da <= 1; ++da)
                    for (long db = -1; db <= 1; ++db) {
                        // Raw offsets assume indices starting at 0; row points at voxel (a + da, b
                        // + db, c), so row[-1] to row[1] cover c - 1 to c + 1.
                        const float* row = volume.data + ((a + da) * s2 + (b + db)) * s3 + c;
                        window[w++] = row[-1];
                        window[w++] = row[0];
                        window[w++] = row[1];
                    }
                filtered.data[(a * s2 + b) * s3 + c] = median(27, window);
            }
    volume = filtered;
}

long Findkey2(std::FILE* file, const char* key, long start, int* found, int verbose)
{
    std::printf("beg = %li\n", start);
    const std::size_t length = std::strlen(key);
    std::vector<char> buffer(length + 1);
    std::fseek(file, start, SEEK_SET);
    long position = start;
    *found = 0;
    for (;;) {
        position = std::ftell(file);
        // fgets reads at most length characters and stops after a line end, so a key only matches
        // within one line.
        if (!std::fgets(buffer.data(), static_cast<int>(length + 1), file))
            break;
        if (verbose)
            std::printf("%s\n", buffer.data());
        if (std::strcmp(buffer.data(), key) == 0) {
            *found = 1;
            break;
        }
        if (std::feof(file))
            break;
        // Seeking to one byte past the last start retries at every offset.
        std::fseek(file, position + 1, SEEK_SET);
    }
    // Without a match, position is the offset of the last read attempt, and the key length is
    // still added.
    return position + static_cast<long>(length);
}

long Findkey2(const char* path, const char* key, long start, int* found, int verbose)
{
    std::FILE* file = std::fopen(path, "r");
    if (!file) {
        std::perror("zrk file");
        std::exit(1);
    }
    long result = Findkey2(file, key, start, found, verbose);
    std::fclose(file);
    return result;
}

std::string image(std::string const& name)
{
    return imagename(name);
}

std::string header(std::string const& name)
{
    return headername(name);
}
