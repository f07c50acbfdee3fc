int f(int a)
{  if (a) {
    return 1;
  } else {    return 2;
  }
}/* one
   two */
int b[] = {  1,
  2,
};