/* SPDX-License-Identifier: MIT */
/* The floor for tarnel's instruction counts: a program that does nothing,
 * loaded with the same three libraries. */
int main(void)
{
    return 0;
}
