/* bound_static: the least an all-or-nothing run of the assembler must ask of the system,
 * from a program with the least start-up one can have (plain C, linked statically: no
 * loader, no C++ runtime). Goal (f) compares the assembler against it.
 *
 * It reads the source with one read(), then writes four images and a listing of the sizes
 * the assembler writes, with one write() each, every file to a temporary name beside its
 * own, and renames the five into place under an exclusive lock on the folder, the images
 * first and the listing last, as the assembler does. Under the lock it removes the earlier
 * five files first, as the assembler does too: a rename over an existing file has ext4
 * start writing the new file's data out at once (auto_da_alloc), which costs more than the
 * removals. It does no more than that: no signal handlers, no check of the names, no
 * unlock (the lock goes with the process).
 *
 * What it writes depends on the input, so that none of it can be left out: the listing is
 * the source's text over and over to the given size, the images are the erased value FF
 * with every byte of the source folded in by exclusive or.
 *
 * The temporary names are .NAME.XXXXXX, created O_CREAT | O_EXCL as the assembler creates
 * them; the six letters are the same for all five names (the names differ already) and
 * come from the random bytes the kernel hands every process, so that they cost no system
 * call; only a name that is taken asks getrandom() for more.
 *
 * Usage: bound_static SOURCE LISTING_BYTES IMAGE_BYTES */
#define _DEFAULT_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

enum { FILES = 5, LETTERS = 6, ATTEMPTS = 100 };

static const char *const EXTENSIONS[FILES] = {".t7", ".p7", ".u7", ".r7", ".out"};

static int fail(const char *what, const char *name) {
  fprintf(stderr, "bound_static: %s %s: %s\n", what, name, strerror(errno));
  return 2;
}

static int parse_size(const char *text, size_t *size) {
  char *end = NULL;
  errno = 0;
  const unsigned long long value = strtoull(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value > (1ull << 40)) {
    return 0;
  }
  *size = (size_t)value;
  return 1;
}

/* The last LETTERS characters of each of `count` names, from `random`. */
static void choose_letters(char **names, int count, const unsigned char *random) {
  static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int file = 0; file < count; ++file) {
    char *letters = names[file] + strlen(names[file]) - LETTERS;
    for (int i = 0; i < LETTERS; ++i) {
      letters[i] = ALPHABET[random[i] % (sizeof ALPHABET - 1)];
    }
  }
}

int main(int argc, char **argv) {
  size_t listing = 0;
  size_t image = 0;
  if (argc != 4 || !parse_size(argv[2], &listing) || !parse_size(argv[3], &image)) {
    fprintf(stderr, "Usage: %s SOURCE LISTING_BYTES IMAGE_BYTES\n", argv[0]);
    return 2;
  }
  const char *source_name = argv[1];

  /* The source, in one read(): one byte more than its size asked, so that a short count
   * shows it whole. */
  const int in = open(source_name, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return fail("cannot open", source_name);
  }
  struct stat status;
  if (fstat(in, &status) != 0) {
    return fail("cannot stat", source_name);
  }
  const size_t source_size = (size_t)status.st_size;
  /* One block for all: the source, the listing, the four images. */
  unsigned char *block = malloc(source_size + 1 + listing + 4 * image);
  if (block == NULL) {
    return fail("no memory for", source_name);
  }
  unsigned char *source = block;
  if (read(in, source, source_size + 1) != (ssize_t)source_size) {
    return fail("cannot read", source_name);
  }

  unsigned char *text = source + source_size + 1;
  for (size_t done = 0; done < listing && source_size > 0;) {
    const size_t chunk = listing - done < source_size ? listing - done : source_size;
    memcpy(text + done, source, chunk);
    done += chunk;
  }
  unsigned char *images = text + listing;
  const size_t memory = 4 * image;
  memset(images, 0xFF, memory);
  for (size_t done = 0; done < source_size && memory > 0; done += memory) {
    const size_t chunk = source_size - done < memory ? source_size - done : memory;
    for (size_t i = 0; i < chunk; ++i) {
      images[i] ^= source[done + i];
    }
  }
  const unsigned char *data[FILES];
  size_t size[FILES];
  for (int file = 0; file < 4; ++file) {
    data[file] = images + (size_t)file * image;
    size[file] = image;
  }
  data[4] = text;
  size[4] = listing;

  /* The folder, opened once: the files are made and renamed in it by name alone, and it is
   * what the lock is taken on. */
  const char *slash = strrchr(source_name, '/');
  const char *base = slash == NULL ? source_name : slash + 1;
  char *folder_name = strdup(slash == NULL ? "." : slash == source_name ? "/" : source_name);
  if (folder_name == NULL) {
    return fail("no memory for", source_name);
  }
  if (slash != NULL && slash != source_name) {
    folder_name[slash - source_name] = '\0';
  }
  const int folder = open(folder_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    return fail("cannot open", folder_name);
  }

  /* Final and temporary names, in the folder. */
  const size_t base_size = strlen(base);
  char *final_names[FILES];
  char *temporary_names[FILES];
  char *names = malloc(FILES * 2 * (base_size + 16));
  if (names == NULL) {
    return fail("no memory for", source_name);
  }
  for (int file = 0; file < FILES; ++file) {
    final_names[file] = names + (size_t)file * 2 * (base_size + 16);
    temporary_names[file] = final_names[file] + base_size + 16;
    sprintf(final_names[file], "%s%s", base, EXTENSIONS[file]);
    sprintf(temporary_names[file], ".%s%s.XXXXXX", base, EXTENSIONS[file]);
  }
  const unsigned char *random = (const unsigned char *)getauxval(AT_RANDOM);
  unsigned char more[LETTERS];
  if (random == NULL) {
    if (getrandom(more, sizeof more, 0) != (ssize_t)sizeof more) {
      return fail("no random bytes for", source_name);
    }
    random = more;
  }
  choose_letters(temporary_names, FILES, random);

  for (int file = 0; file < FILES; ++file) {
    int out = openat(folder, temporary_names[file], O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 1; out < 0 && errno == EEXIST && attempt < ATTEMPTS; ++attempt) {
      if (getrandom(more, sizeof more, 0) != (ssize_t)sizeof more) {
        return fail("no random bytes for", temporary_names[file]);
      }
      choose_letters(temporary_names + file, 1, more);
      out = openat(folder, temporary_names[file], O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (out < 0) {
      return fail("cannot create", temporary_names[file]);
    }
    if (write(out, data[file], size[file]) != (ssize_t)size[file]) {
      return fail("cannot write", temporary_names[file]);
    }
    /* Where a file system reports a failed write, if not in write(). */
    if (close(out) != 0) {
      return fail("cannot close", temporary_names[file]);
    }
  }

  if (flock(folder, LOCK_EX) != 0) {
    return fail("cannot lock", folder_name);
  }
  for (int file = 0; file < FILES; ++file) {
    if (unlinkat(folder, final_names[file], 0) != 0 && errno != ENOENT) {
      return fail("cannot remove", final_names[file]);
    }
  }
  for (int file = 0; file < FILES; ++file) { /* the listing, last in the list, goes last */
    if (renameat(folder, temporary_names[file], folder, final_names[file]) != 0) {
      return fail("cannot rename to", final_names[file]);
    }
  }
  return 0;
}
