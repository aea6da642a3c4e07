// An executable that only carries resources, for be-mime register-app.
int
main()
{
	return 0;
}
