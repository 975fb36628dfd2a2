// stretches: picture-time stretches, ms inclusive, where no rand() value reaches the picture;
// the offline frames of the web build must equal the Linux program's there. rand() is the
// C library's own (glibc's on Linux, musl's in the browser), so its values differ.
// Left out whole: the industry scenes 13-16 and 21-24 (their blur draws rand() over all of
// their 4 s) and scene 37 (its words jitter by rand() from its first frame).
export const stretches = [
  [40, 7360],          // 01, until the thumbnails start to jump (7375 ms)
  [8000, 14000],       // 03, until the fade-down blur (6000 ms into the scene)
  [16000, 23000],      // 05, until the shake (7000 ms into the scene)
  [23500, 31960],      // 07
  [32000, 39960],      // 09
  [40000, 47960],      // 11
  [64000, 71960],      // 17
  [76000, 79960],      // 19, after its random blur has shrunk to 1 (4000 ms into the scene)
  [96000, 103960],     // 25
  [104000, 109240],    // 27, until the first word wanders (5249 ms into the scene)
  [112000, 112720],    // 29, the first twelve flicker steps, whose blur span is 1
  [120000, 120720],    // 31, the same
  [128000, 128720],    // 33, the same
  [136000, 136720],    // 35, the same
  [160000, 175960],    // 41
  [176000, 184400],    // 45
];
